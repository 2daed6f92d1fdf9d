// SPDX-License-Identifier: MIT
// ctlword-derive: prints what follows from the word's layout, for the docs
// to hold and the tests to compare them with; ctlword_regen writes its
// output into the committed files. In a cross build it runs under the
// emulator, like the tool.
//
// Its commands are listed in the table at the end (run it with no argument
// to see them); "fill TEMPLATE" writes a template (the C header's, the
// Python stub's) with each placeholder replaced by a command's output, so
// the prose stays in the template and only what loops over fields is made
// here.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <ctlword/control_word.hpp>

#include "prose.hpp"

namespace {

using ctlword::bit_field;
namespace layout = ctlword::layout;
namespace prose = ctlword::prose;
using prose::listed;

// A lowercase ASCII letter as a capital; any other character as it is.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A field's values that have a name, in order.
std::vector<ctlword::value_record> named(const bit_field& f)
{
    std::vector<ctlword::value_record> out;
    for (const ctlword::value_record& v : f.lines) {
        if (v.named()) {
            out.push_back(v);
        }
    }
    return out;
}

std::string number(unsigned n)
{
    return std::to_string(n);
}

unsigned high(const bit_field& f)
{
    return f.low + f.width - 1;
}

bool reserved(unsigned bit)
{
    return ((layout::reserved >> bit) & 1U) != 0;
}

// "bit 7" or "bits 0 to 3".
std::string range(const bit_field& f)
{
    return f.width == 1 ? "bit " + number(f.low)
                        : "bits " + number(f.low) + " to " + number(high(f));
}

// The items with a separator between each two.
std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += items[i];
    }
    return out;
}

// "31, 24 and 15": the reserved bits, highest first.
std::string reserved_list()
{
    std::vector<std::string> bits;
    for (unsigned bit = 32; bit-- > 0;) {
        if (reserved(bit)) {
            bits.push_back(number(bit));
        }
    }
    return listed(bits);
}

// One cell of the drawing: a field, or a reserved bit (field == nullptr).
struct cell {
    const bit_field* field;
    unsigned high;
    unsigned low;
    std::size_t column;  // of its first character, after the bar before it
    std::size_t width;
};

std::vector<cell> cells()
{
    std::vector<cell> out;
    std::size_t column = 1;
    for (unsigned bit = 32; bit-- > 0;) {
        cell c{nullptr, bit, bit, column, 2};
        for (const bit_field& f : layout::all) {
            if (high(f) == bit) {
                c.field = &f;
                c.low = f.low;
            }
        }
        if (c.field == nullptr && !reserved(bit)) {
            continue;  // inside a wider field
        }
        if (c.field != nullptr && c.field->width > 1) {
            // Room for the name, and for both bit numbers with a space between.
            const std::size_t numbers = number(c.high).size() + 1 + number(c.low).size();
            c.width = std::max(c.field->name.size(), numbers);
        }
        out.push_back(c);
        column += c.width + 1;
    }
    return out;
}

std::string padded(std::string_view text, std::size_t width)
{
    std::string out(width, ' ');
    const std::size_t left = (width - text.size()) / 2;
    out.replace(left, text.size(), text);
    return out;
}

void trim_right(std::string& line)
{
    line.erase(line.find_last_not_of(' ') + 1);
}

// The bit numbers over each cell: a field's highest at its left and lowest
// at its right, a single bit's at the right.
std::string numbers_row(const std::vector<cell>& row)
{
    std::string out = " ";
    for (const cell& c : row) {
        std::string n(c.width, ' ');
        const std::string lo = number(c.low);
        if (c.high != c.low) {
            const std::string hi = number(c.high);
            n.replace(0, hi.size(), hi);
        }
        n.replace(c.width - lo.size(), lo.size(), lo);
        out += n + " ";
    }
    trim_right(out);
    return out + "\n";
}

std::string rule_row(const std::vector<cell>& row)
{
    std::string out = "+";
    for (const cell& c : row) {
        out += std::string(c.width, '-') + "+";
    }
    return out + "\n";
}

// Each wider field's name in its cell, // in each reserved bit's.
std::string names_row(const std::vector<cell>& row)
{
    std::string out = "|";
    for (const cell& c : row) {
        const std::string_view shown = c.field == nullptr   ? "//"
                                       : c.field->width > 1 ? c.field->name
                                                            : "";
        out += padded(shown, c.width) + "|";
    }
    return out + "\n";
}

// A one-bit field's line dropped from its cell to its name.
struct drop {
    std::size_t column;
    std::string_view name;
    std::size_t row;  // the row its name is on, from 1
};

// Row r is clear for a name ending before column `end` when every drop to
// its right, line or name, stands past it with a space between.
bool clear(const std::vector<drop>& placed, std::size_t r, std::size_t end)
{
    return std::none_of(placed.begin(), placed.end(),
                        [&](const drop& d) { return d.row >= r && d.column <= end; });
}

// The drop lines, the lowest bit's name placed first, each name on the
// first row where it clears every name and line to its right.
std::string drop_rows(const std::vector<cell>& row)
{
    std::vector<drop> drops;
    std::size_t rows = 0;
    for (auto c = row.rbegin(); c != row.rend(); ++c) {
        if (c->field != nullptr && c->field->width == 1) {
            std::size_t r = 1;
            while (!clear(drops, r, c->column + c->field->name.size())) {
                ++r;
            }
            drops.push_back({c->column, c->field->name, r});
            rows = std::max(rows, r);
        }
    }
    std::vector<std::string> lines(rows + 1);
    for (const drop& d : drops) {
        for (std::size_t r = 0; r <= d.row; ++r) {
            const std::string_view mark = r < d.row ? "|" : d.name;
            lines[r].resize(std::max(lines[r].size(), d.column + mark.size()), ' ');
            lines[r].replace(d.column, mark.size(), mark);
        }
    }
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// The drawing: bit numbers, the row of cells, the drop lines of the one-bit
// fields, and what the reserved bits' mark means.
std::string diagram()
{
    const std::vector<cell> row = cells();
    return numbers_row(row) + rule_row(row) + names_row(row) + rule_row(row) + drop_rows(row) +
           " // reserved: bits " + reserved_list() + ", in no field\n";
}

// "6, 7, 10, 11 and 14": a field's reserved values, lowest first.
std::string reserved_values_list(const bit_field& f)
{
    std::vector<std::string> values;
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        if (f.is_reserved(v)) {
            values.push_back(number(v));
        }
    }
    return listed(values);
}

std::string bits_of(const bit_field& f)
{
    return f.width == 1 ? number(f.low) : number(f.low) + "-" + number(high(f));
}

std::string named_by(const bit_field& f)
{
    return std::string(f.name) + (f.texts.is_table() ? "_names" : "_texts");
}

std::string fields_markdown()
{
    std::string out = "| Bits | Field | Selects | Values | Reserved values | Named by |\n"
                      "|---|---|---|---|---|---|\n";
    for (const bit_field& f : layout::all) {
        out += "| " + bits_of(f) + " | `" + std::string(f.name) + "` | " + std::string(f.about) +
               " | " + number(unsigned(f.values())) + " | " + reserved_values_list(f) + " | `" +
               named_by(f) + "` |\n";
    }
    out += "| " + reserved_list() + " | reserved | | | | |\n";
    return out;
}

std::string fields_mdoc()
{
    // Each column as wide as its widest entry.
    std::string bits = "Bits";
    std::string name = "Field";
    for (const bit_field& f : layout::all) {
        bits = std::max(bits, bits_of(f),
                        [](const auto& a, const auto& b) { return a.size() < b.size(); });
        name = std::max(name, std::string(f.name),
                        [](const auto& a, const auto& b) { return a.size() < b.size(); });
    }
    std::string out =
        ".Bl -column \"" + bits + "\" \"" + name + "\" \"Values\" \"Selects\" -offset indent\n";
    out += ".It Em Bits Ta Em Field Ta Em Values Ta Em Selects\n";
    for (const bit_field& f : layout::all) {
        out += ".It " + bits_of(f) + " Ta " + std::string(f.name) + " Ta " +
               number(unsigned(f.values())) + " Ta " + std::string(f.about) + "\n";
    }
    out += ".El\n";
    return out;
}

// Text as lines of at most 80 bytes, broken at spaces, for the manual
// page's source and the README; each line after the first starts with
// indent.
std::string wrapped(std::string_view text, std::string_view indent = "")
{
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line > 0 && line + 1 + word.size() > 80) {
            out += "\n";
            out += indent;
            line = indent.size();
        } else if (line > 0) {
            out += " ";
            ++line;
        }
        out += word;
        line += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out + "\n";
}

// The rule of a warning, by its fields' names and its values' numbers and
// names: "atype is 4 (blk) and bop is not 12 (source)", quoted with QUOTE.
std::string rule_of(const ctlword::warning& w, std::string_view quote)
{
    const auto value = [&](const bit_field& f, std::uint32_t v) {
        return number(v) + " (" + std::string(quote) + std::string(f.name_of(v)) +
               std::string(quote) + ")";
    };
    return std::string(w.when.name) + " is " + value(w.when, w.is) + " and " +
           std::string(w.other.name) + " is not " + value(w.other, w.is_not);
}

// The manual page's items for the report lines of the fields, each warning
// before the line it stands before. A line with a label is quoted, its text
// a placeholder; the rest say what the field selects, and every item gives
// the field's bits.
std::string lines_mdoc()
{
    std::string out;
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        for (const ctlword::warning& w : layout::warnings) {
            if (w.before == i) {
                out += ".It\n" + wrapped("Only when " + rule_of(w, "") + ", the warning") + ".Dq " +
                       std::string(w.text) + "\n";
            }
        }
        const std::string_view label = f.label;
        std::string about(f.about);
        out += ".It\n";
        if (!label.empty()) {
            const std::string_view suffix = f.suffix;
            out +=
                ".Dq " + std::string(label.substr(0, label.find_last_not_of(' ') + 1)) + " Ar name";
            if (suffix.substr(0, 2) == ", ") {
                out += " , No " + std::string(suffix.substr(2));
            } else if (!suffix.empty()) {
                out += " No " + std::string(suffix);
            }
            out += " ,\n";
        } else {
            about[0] = upper(about[0]);
        }
        out += wrapped(about + " (" + range(f) + ").");
    }
    return out;
}

// A text as a C string literal, which for the table's texts (ASCII, no
// control character) is a JSON string too.
std::string literal(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The layout as JSON, for programs other than C and C++ (the page's test):
// each field's name, lowest bit, width, what it selects, its reserved
// values and the text of each value, and the reserved bits.
std::string layout_json()
{
    std::string out = "{\"fields\": [";
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        std::vector<std::string> reserved;
        std::vector<std::string> texts;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            if (f.is_reserved(v)) {
                reserved.push_back(number(v));
            }
            texts.push_back(literal(f.texts.of(v)));
        }
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"name\": " + literal(f.name);
        out += ", \"low\": " + number(f.low);
        out += ", \"width\": " + number(f.width);
        out += ", \"about\": " + literal(f.about);
        std::vector<std::string> names;
        for (const ctlword::value_record& v : named(f)) {
            names.push_back(literal(v.name) + ": " + number(v.value));
        }
        out += ", \"names\": {" + joined(names, ", ") + "}";
        out += ", \"reserved\": [" + joined(reserved, ", ");
        out += "], \"texts\": [" + joined(texts, ", ") + "]}";
    }
    std::vector<std::string> bits;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (reserved(bit)) {
            bits.push_back(number(bit));
        }
    }
    return out + "\n],\n \"reserved_bits\": [" + joined(bits, ", ") + "]}\n";
}

// Each field as an attribute of the Python module's Word.
std::string python_word_fields()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += "    @property\n    def " + std::string(f.name) + "(self) -> int:\n        \"\"\"" +
               std::string(f.about) + ".\"\"\"\n";
    }
    return out;
}

// Each field as a keyword of encode and replace.
std::string python_keywords()
{
    std::vector<std::string> keywords;
    keywords.reserve(layout::all.size());
    for (const bit_field& f : layout::all) {
        keywords.push_back(std::string(f.name) + ": _Value = ...");
    }
    return joined(keywords, ", ") + "\n";
}

std::string ranges()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += std::string(f.name) + ": " + range(f) + "\n";
    }
    return out;
}

// A constant for C: 0x, 8 hexadecimal digits and u.
std::string hex(std::uint32_t v)
{
    return prose::hex8(v) + "u";
}

// The facts of the layout that the prose of the docs states, a sentence to
// a line, as markdown and mdoc both take them.
std::string facts()
{
    const std::string fields = number(unsigned(layout::all.size()));
    const std::string lines = number(unsigned(1 + layout::all.size()));
    const std::string with_warning = number(unsigned(2 + layout::all.size()));
    return "The word has " + fields + " fields.\n" +  //
           "Bits " + reserved_list() + " are reserved: they belong to no field.\n" +
           "They show only in the report's first line, which gives the whole word.\n" +
           "The report has " + lines + " lines, or " + with_warning + " with the warning.\n";
}

// The words whose every field holds the same value v, held to the field's
// width, for v from 0 to the largest value of the widest field: between
// them their reports name every text of every field.
std::string alike_words()
{
    std::uint32_t most = 0;
    for (const bit_field& f : layout::all) {
        most = std::max(most, f.max());
    }
    std::string out;
    for (std::uint32_t v = 0; v <= most; ++v) {
        std::uint32_t word = 0;
        for (const bit_field& f : layout::all) {
            word |= f.put(v & f.max());
        }
        prose::append_digits8(out, word);
        out += "\n";
    }
    return out;
}

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        c = upper(c);
    }
    return out;
}

std::string c_table(const std::string& name, const std::vector<std::string_view>& texts)
{
    std::string out = "CTLWORD_UNUSED_ static const char *const " + name + "[" +
                      number(unsigned(texts.size())) + "] = {\n";
    for (std::size_t v = 0; v < texts.size(); ++v) {
        out += "    " + literal(texts[v]) + (v + 1 < texts.size() ? "," : "") + "\n";
    }
    return out + "};\n";
}

// A constant for each named value of a field: CTLWORD_F_NAME.
std::string c_value_names(const bit_field& f)
{
    std::string out;
    for (const ctlword::value_record& v : named(f)) {
        out += "#define CTLWORD_" + upper(f.name) + "_" + upper(v.name) + " " + number(v.value) +
               "u\n";
    }
    return out;
}

// A field's constants, its GET and PUT, and its named values.
std::string c_macros(const bit_field& f)
{
    const std::string F = "CTLWORD_" + upper(f.name);
    const std::string max = hex(f.max());
    return "/* " + std::string(f.name) + ", " + range(f) + ": " + std::string(f.about) + " */\n" +
           "#define " + F + "_SHIFT " + number(f.low) + "u\n" +    //
           "#define " + F + "_WIDTH " + number(f.width) + "u\n" +  //
           "#define " + F + "_MASK " + hex(f.mask()) + "\n" +      //
           "#define " + F + "_RESERVED_VALUES " + hex(f.reserved_values) + "\n" + "#define " + F +
           "_GET(word) ((uint32_t)(((uint32_t)(word) >> " + F + "_SHIFT) & " + max + "))\n" +
           "#define " + F + "_PUT(value) CTLWORD_PUT_(value, " + F + "_SHIFT, " + max + ")\n" +
           c_value_names(f);
}

// The field's entry in CTLWORD_FIELDS.
std::string c_fields_entry(const bit_field& f, const std::string& kind)
{
    return " \\\n    X(" + upper(f.name) + ", " + std::string(f.name) + ", " + kind + ")";
}

// The reserved bits.
std::string c_constants()
{
    return "/* Bits " + reserved_list() + " are reserved: no field covers them. */\n" +
           "#define CTLWORD_RESERVED_MASK " + hex(layout::reserved) + "\n";
}

// "names" for a field named by a table, "texts" for a two-way one.
std::string_view kind(const bit_field& f)
{
    return f.texts.is_table() ? "names" : "texts";
}

// Each field's macros and its table of texts.
std::string c_fields()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        std::vector<std::string_view> texts;
        if (f.texts.is_table()) {
            texts.assign(f.texts.names, f.texts.names + f.texts.count);
        } else {
            texts = {f.texts.yes_no.clear, f.texts.yes_no.set};
        }
        out += c_macros(f) +
               c_table("ctlword_" + std::string(f.name) + "_" + std::string(kind(f)), texts) + "\n";
    }
    return out;
}

// CTLWORD_FIELDS(X), one X for each field.
std::string c_fields_x()
{
    std::string out = "#define CTLWORD_FIELDS(X)";
    for (const bit_field& f : layout::all) {
        out += c_fields_entry(f, std::string(kind(f)));
    }
    return out + "\n";
}

// "0 `line_open`, 1 `autoline_open` and ...": a field's named values, the
// names quoted with QUOTE on both sides.
std::string named_values(const bit_field& f, std::string_view open, std::string_view close)
{
    std::vector<std::string> items;
    for (const ctlword::value_record& v : named(f)) {
        items.push_back(number(v.value) + " " + std::string(open) + std::string(v.name) +
                        std::string(close));
    }
    return listed(items);
}

// The name of each value, a field to an item, for the README.
std::string values_markdown()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += wrapped("- `" + std::string(f.name) + "`: " + named_values(f, "`", "`"), "  ");
    }
    return out;
}

// The same, for the manual page.
std::string values_mdoc()
{
    std::string out = ".Bl -tag -width Ds\n";
    for (const bit_field& f : layout::all) {
        out += ".It Cm " + std::string(f.name) + "\n" + wrapped(named_values(f, "", "") + ".");
    }
    return out + ".El\n";
}

// A field's name as a Python class: Atype, Bgtransparent, Drill2.
std::string class_name(std::string_view name)
{
    std::string out;
    bool start = true;
    for (const char c : name) {
        if (c == '_') {
            start = true;
            continue;
        }
        out += start ? upper(c) : c;
        start = false;
    }
    return out;
}

// An enum.IntEnum for each field, its members the named values.
std::string python_enums()
{
    std::string out;
    std::vector<std::string> classes;
    for (const bit_field& f : layout::all) {
        classes.push_back("\"" + class_name(f.name) + "\"");
        out += "\n\nclass " + class_name(f.name) + "(enum.IntEnum):\n    \"\"\"" +
               std::string(f.name) + ": " + std::string(f.about) + ".\"\"\"\n\n";
        for (const ctlword::value_record& v : named(f)) {
            out += "    " + upper(v.name) + " = " + number(v.value) + "\n";
        }
    }
    out += "\n\n# The enum of each field, by the field's name.\nBY_FIELD = {\n";
    for (const bit_field& f : layout::all) {
        out += "    \"" + std::string(f.name) + "\": " + class_name(f.name) + ",\n";
    }
    return out + "}\n\n__all__ = [" + joined(classes, ", ") + "]\n";
}

// Text as XML character data.
std::string xml(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    }
    return out;
}

// What the exports say of the word, and where to put it.
constexpr std::string_view word_description =
    "The drawing-control word of the graphics accelerator's drawing engine";
constexpr std::string_view no_address =
    "The drawing-control word has no address of its own: the register stands at offset 0 of a "
    "block at base address 0. Set the base address to where your engine's register file maps it.";

// The word as CMSIS-SVD 1.3: one device, one peripheral, one 32-bit register;
// each field with its bits, what it selects and its named values, each
// described by the report's text. Bits no field covers are left out.
std::string svd()
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + std::string(no_address) +
        " -->\n"
        "<device schemaVersion=\"1.3\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xs:noNamespaceSchemaLocation=\"CMSIS-SVD.xsd\">\n"
        "  <vendor>ctlword</vendor>\n  <name>ctlword</name>\n  <version>" CTLWORD_VERSION
        "</version>\n  <description>" +
        xml(word_description) +
        "</description>\n"
        "  <addressUnitBits>8</addressUnitBits>\n  <width>32</width>\n"
        "  <size>32</size>\n  <access>read-write</access>\n"
        "  <resetValue>0x00000000</resetValue>\n  <resetMask>0xFFFFFFFF</resetMask>\n"
        "  <peripherals>\n    <peripheral>\n      <name>DRAWING_ENGINE</name>\n"
        "      <description>The drawing engine</description>\n"
        "      <baseAddress>0x00000000</baseAddress>\n"
        "      <addressBlock>\n        <offset>0x0</offset>\n        <size>0x4</size>\n"
        "        <usage>registers</usage>\n      </addressBlock>\n"
        "      <registers>\n        <register>\n          <name>CTLWORD</name>\n"
        "          <description>" +
        xml(word_description) +
        "</description>\n          <addressOffset>0x0</addressOffset>\n"
        "          <size>32</size>\n          <fields>\n";
    for (const bit_field& f : layout::all) {
        out += "            <field>\n              <name>" + std::string(f.name) + "</name>\n" +
               "              <description>" + xml(f.about) + "</description>\n" +
               "              <bitOffset>" + number(f.low) + "</bitOffset>\n" +
               "              <bitWidth>" + number(f.width) + "</bitWidth>\n";
        if (!named(f).empty()) {
            out += "              <enumeratedValues>\n";
            for (const ctlword::value_record& v : named(f)) {
                out += "                <enumeratedValue>\n                  <name>" +
                       std::string(v.name) + "</name>\n                  <description>" +
                       xml(f.texts.of(v.value)) + "</description>\n                  <value>" +
                       number(v.value) + "</value>\n                </enumeratedValue>\n";
            }
            out += "              </enumeratedValues>\n";
        }
        out += "            </field>\n";
    }
    return out + "          </fields>\n        </register>\n      </registers>\n    </peripheral>\n"
                 "  </peripherals>\n</device>\n";
}

// The word as IEEE 1685-2022 (IP-XACT): one component with a memory map,
// an address block and the register, with the same fields and values.
std::string ipxact()
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + std::string(no_address) +
        " -->\n"
        "<ipxact:component xmlns:ipxact=\"http://www.accellera.org/XMLSchema/IPXACT/1685-2022\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.accellera.org/XMLSchema/IPXACT/1685-2022 "
        "http://www.accellera.org/XMLSchema/IPXACT/1685-2022/index.xsd\">\n"
        "  <ipxact:vendor>ctlword</ipxact:vendor>\n  <ipxact:library>ctlword</ipxact:library>\n"
        "  <ipxact:name>ctlword</ipxact:name>\n  <ipxact:version>" CTLWORD_VERSION
        "</ipxact:version>\n"
        "  <ipxact:memoryMaps>\n    <ipxact:memoryMap>\n      "
        "<ipxact:name>drawing_engine</ipxact:name>\n"
        "      <ipxact:addressBlock>\n        <ipxact:name>registers</ipxact:name>\n"
        "        <ipxact:baseAddress>0</ipxact:baseAddress>\n        "
        "<ipxact:range>4</ipxact:range>\n"
        "        <ipxact:width>32</ipxact:width>\n"
        "        <ipxact:register>\n          <ipxact:name>ctlword</ipxact:name>\n"
        "          <ipxact:description>" +
        xml(word_description) +
        "</ipxact:description>\n"
        "          <ipxact:addressOffset>0</ipxact:addressOffset>\n          "
        "<ipxact:size>32</ipxact:size>\n";
    for (const bit_field& f : layout::all) {
        out += "          <ipxact:field>\n            <ipxact:name>" + std::string(f.name) +
               "</ipxact:name>\n            <ipxact:description>" + xml(f.about) +
               "</ipxact:description>\n            <ipxact:bitOffset>" + number(f.low) +
               "</ipxact:bitOffset>\n            <ipxact:bitWidth>" + number(f.width) +
               "</ipxact:bitWidth>\n";
        if (!named(f).empty()) {
            out += "            <ipxact:enumeratedValues>\n";
            for (const ctlword::value_record& v : named(f)) {
                out += "              <ipxact:enumeratedValue>\n                <ipxact:name>" +
                       std::string(v.name) +
                       "</ipxact:name>\n                <ipxact:description>" +
                       xml(f.texts.of(v.value)) +
                       "</ipxact:description>\n                <ipxact:value>" + number(v.value) +
                       "</ipxact:value>\n              </ipxact:enumeratedValue>\n";
            }
            out += "            </ipxact:enumeratedValues>\n";
        }
        out += "          </ipxact:field>\n";
    }
    return out +
           "        </ipxact:register>\n      </ipxact:addressBlock>\n    </ipxact:memoryMap>\n"
           "  </ipxact:memoryMaps>\n</ipxact:component>\n";
}

// A JSON Schema (draft 2020-12) of a word as python3 -m ctlword --json
// writes it and as Word.to_dict() gives it: the word, and for each field
// shown, one of its values with that value's text; where the word is from;
// the warning; and the fields that changed.
std::string trace_schema()
{
    std::vector<std::string> names;
    std::string fields;
    std::string defs;
    for (const bit_field& f : layout::all) {
        names.push_back(literal(f.name));
        fields +=
            ",\n    " + literal(f.name) + R"(: {"$ref": "#/$defs/)" + std::string(f.name) + R"("})";
        std::vector<std::string> values;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            values.push_back(R"({"properties": {"value": {"const": )" + number(v) +
                             R"(}, "text": {"const": )" + literal(f.texts.of(v)) + "}}}");
        }
        defs += std::string(defs.empty() ? "" : ",\n") + "    " + literal(f.name) +
                ": {\n      \"description\": " + literal(std::string(f.about)) +
                ",\n      \"type\": \"object\",\n      \"required\": [\"value\", \"text\"],\n"
                "      \"additionalProperties\": false,\n      \"properties\": {\"value\": "
                "{\"type\": \"integer\"}, "
                "\"text\": {\"type\": \"string\"}},\n      \"oneOf\": [\n        " +
                joined(values, ",\n        ") + "\n      ]\n    }";
    }
    return "{\n  \"$schema\": \"https://json-schema.org/draft/2020-12/schema\",\n"
           "  \"title\": \"A drawing-control word, as python3 -m ctlword --json and Word.to_dict() "
           "give it\",\n"
           "  \"type\": \"object\",\n  \"required\": [\"word\"],\n  \"additionalProperties\": "
           "false,\n"
           "  \"properties\": {\n"
           "    \"file\": {\"description\": \"the log the word is from; - for standard input\", "
           "\"type\": \"string\"},\n"
           "    \"line\": {\"description\": \"its line in that log, from 1\", \"type\": "
           "\"integer\", \"minimum\": 1},\n"
           "    \"offset\": {\"description\": \"its byte offset in a dump (--raw)\", \"type\": "
           "\"integer\", \"minimum\": 0},\n"
           "    \"word\": {\"type\": \"integer\", \"minimum\": 0, \"maximum\": 4294967295}" +
           fields +
           ",\n    \"warning\": {\"description\": \"whether the report warns\", \"type\": "
           "\"boolean\"},\n"
           "    \"changed\": {\"description\": \"the fields whose values differ from the word "
           "before\", "
           "\"type\": \"array\", \"uniqueItems\": true, \"items\": {\"enum\": [" +
           joined(names, ", ") + "]}}\n  },\n  \"$defs\": {\n" + defs + "\n  }\n}\n";
}

// When the report warns, for the README.
std::string warning_markdown()
{
    std::string out;
    for (const ctlword::warning& w : layout::warnings) {
        out += wrapped("The warning line stands before the " +
                       std::string(layout::all[w.before].name) + " line only when " +
                       rule_of(w, "`") + "; every line still names the word's own value.");
    }
    return out;
}

struct command {
    const char* name;
    std::string (*make)();
    const char* what;
};

// Every command but fill, which takes a template.
constexpr command commands[] = {
    {"diagram", diagram, "the word drawn field by field, bit 31 left"},
    {"fields-markdown", fields_markdown, "the table of fields, for the README"},
    {"fields-mdoc", fields_mdoc, "the same table, for the manual page"},
    {"ranges", ranges, "each field's bits as the prose says them"},
    {"facts", facts, "the counts and reserved bits, as sentences"},
    {"lines-mdoc", lines_mdoc, "the manual page's report lines, the warnings among them"},
    {"warning-markdown", warning_markdown, "when the report warns, for the README"},
    {"values-markdown", values_markdown, "the name of each value, for the README"},
    {"values-mdoc", values_mdoc, "the same, for the manual page"},
    {"alike-words", alike_words, "the words whose every field holds one value"},
    {"layout-json", layout_json, "the layout and its texts as JSON"},
    {"c-constants", c_constants, "the C header's reserved bits and named values"},
    {"c-fields", c_fields, "the C header's macros and tables of each field"},
    {"c-fields-x", c_fields_x, "the C header's CTLWORD_FIELDS"},
    {"python-word-fields", python_word_fields, "the Python stub's attributes of Word"},
    {"python-keywords", python_keywords, "the Python stub's keywords of encode and replace"},
    {"python-enums", python_enums, "the Python package's enum of each field"},
    {"svd", svd, "the word as CMSIS-SVD 1.3, ctlword.svd"},
    {"trace-schema", trace_schema, "the JSON Schema of --json's lines and to_dict()"},
    {"ipxact", ipxact, "the word as IEEE 1685-2022 IP-XACT, ctlword.ipxact.xml"},
};

const command* find(std::string_view name)
{
    for (const command& c : commands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

std::string usage()
{
    std::string out = "usage: ctlword-derive [-o FILE] COMMAND\n"
                      "       ctlword-derive [-o FILE] fill TEMPLATE\n"
                      "COMMAND is one of:\n";
    for (const command& c : commands) {
        std::string name = c.name;
        name.resize(std::max<std::size_t>(name.size(), 20), ' ');
        out += "  " + name + " " + c.what + "\n";
    }
    return out + "fill writes TEMPLATE with each @derive:COMMAND@ replaced by what COMMAND\n"
                 "prints, less its last line feed.\n";
}

// Why a template cannot be filled, or "".
struct filled {
    std::string text;
    std::string error;
};

filled fill(const char* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return {"", std::string(path) + ": " + std::strerror(errno)};
    }
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        text.append(chunk, n);
    }
    const bool failed = std::ferror(in) != 0;
    static_cast<void>(std::fclose(in));
    if (failed) {
        return {"", std::string(path) + ": cannot be read"};
    }
    static constexpr std::string_view open = "@derive:";
    std::string out;
    std::size_t at = 0;
    for (std::size_t mark = text.find(open); mark != std::string::npos;
         mark = text.find(open, at)) {
        const std::size_t name_at = mark + open.size();
        const std::size_t end = text.find('@', name_at);
        const command* c = end == std::string::npos
                               ? nullptr
                               : find(std::string_view(text).substr(name_at, end - name_at));
        if (c == nullptr) {
            return {"", std::string(path) + ": no command for the placeholder at byte " +
                            number(unsigned(mark))};
        }
        std::string part = c->make();
        if (!part.empty() && part.back() == '\n') {
            part.pop_back();
        }
        out += text.substr(at, mark - at) + part;
        at = end + 1;
    }
    return {out + text.substr(at), ""};
}

}  // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const char* out_path = nullptr;
    if (args.size() >= 2 && args[0] == "-o") {
        out_path = argv[2];
        args.erase(args.begin(), args.begin() + 2);
    }
    filled made;
    if (args.size() == 2 && args[0] == "fill") {
        made = fill(argv[argc - 1]);
    } else if (const command* c = args.size() == 1 ? find(args[0]) : nullptr) {
        made.text = c->make();
    } else {
        static_cast<void>(std::fputs(usage().c_str(), stderr));
        return 2;
    }
    if (!made.error.empty()) {
        static_cast<void>(std::fprintf(stderr, "ctlword-derive: %s\n", made.error.c_str()));
        return 1;
    }
    std::FILE* out = out_path == nullptr ? stdout : std::fopen(out_path, "wb");
    const bool written =
        out != nullptr &&
        std::fwrite(made.text.data(), 1, made.text.size(), out) == made.text.size() &&
        std::fflush(out) == 0;
    if (!written || (out != stdout && std::fclose(out) != 0)) {
        static_cast<void>(std::fprintf(stderr, "ctlword-derive: %s: %s\n",
                                       out_path == nullptr ? "standard output" : out_path,
                                       std::strerror(errno)));
        return 1;
    }
    return 0;
}
