// SPDX-License-Identifier: MIT
// The docs' derived blocks: the word drawn field by field, the table of
// fields, the named values, the facts the prose states, the manual page's
// list of report lines and when the report warns, for the README (markdown)
// and the manual page (mdoc).
#include <algorithm>
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"
#include "prose.hpp"
#include "rows.hpp"

namespace derive {
namespace {

// Each line of roff text, safe to start a line: a line that begins with a
// dot or an apostrophe would be a request.
std::string roff_lines(const std::string& text)
{
    return each_line(
        text, [](std::string_view line) { return line[0] == '.' || line[0] == '\'' ? "\\&" : ""; });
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
        if (c.field == nullptr && !reserved_bit(bit)) {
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
           " // reserved: bits " + reserved_bits_listed() + ", in no field\n";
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
    return ctlword::prose::listed(values);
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
        out += "| " + bits_of(f) + " | `" + std::string(f.name) + "` | " +
               ctlword::escape::markdown_cell(f.about) + " | " + number(f.values()) + " | " +
               reserved_values_list(f) + " | `" + named_by(f) + "` |\n";
    }
    out += "| " + reserved_bits_listed() + " | reserved | | | | |\n";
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
        out += ".It " + bits_of(f) + " Ta " + std::string(f.name) + " Ta " + number(f.values()) +
               " Ta " + ctlword::escape::roff(f.about) + "\n";
    }
    out += ".El\n";
    return out;
}

// The manual page's items for the report lines of the fields, each warning
// before the line it stands before. A line with a label is quoted, its text
// a placeholder; the rest say what the field selects, and every item gives
// the field's bits.
std::string lines_mdoc()
{
    // The value line: its label's words, a lone mark of punctuation made a
    // word of the text (mdoc takes it for a delimiter), then the number.
    std::string out = ".It\n.Dq";
    const std::string_view value_label = layout::value_label;
    for (std::size_t at = 0; at < value_label.size();) {
        const std::size_t end = std::min(value_label.find(' ', at), value_label.size());
        const std::string word(value_label.substr(at, end - at));
        if (!word.empty()) {
            const bool delimiter =
                word.size() == 1 &&
                std::string_view(".,:;()[]?!").find(word[0]) != std::string_view::npos;
            out += " " + std::string(delimiter ? "\\&" : "") + ctlword::escape::roff(word);
        }
        at = end + 1;
    }
    out += " Ar n ,\nthe whole word as a signed 32-bit decimal number.\n";
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        for (const ctlword::warning& w : layout::warnings) {
            if (w.before == i) {
                out += ".It\n" + wrapped("Only when " + rule_of(w, "") + ", the warning") + ".Dq " +
                       ctlword::escape::roff(w.text) + "\n";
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
        out += roff_lines(wrapped(ctlword::escape::roff(about) + " (" + range(f) + ")."));
    }
    return out;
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
    return ctlword::prose::listed(items);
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

std::string ranges()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += std::string(f.name) + ": " + range(f) + "\n";
    }
    return out;
}

// The facts of the layout that the prose of the docs states, a sentence to
// a line, as markdown and mdoc both take them.
std::string facts()
{
    const std::string fields = number(layout::all.size());
    const std::string lines = number(1 + layout::all.size());
    const std::string with_warning = number(2 + layout::all.size());
    return "The word has " + fields + " fields.\n" +  //
           "Bits " + reserved_bits_listed() + " are reserved: they belong to no field.\n" +
           "They show only in the report's first line, which gives the whole word.\n" +
           "The report has " + lines + " lines, or " + with_warning + " with the warning.\n";
}

std::string diagram_markdown()
{
    return indented(diagram());
}

std::string diagram_mdoc()
{
    return ".Bd -literal\n" + diagram() + ".Ed\n";
}

// The docs' examples of --where: the words the report warns of, by the
// names of the warning's values, and one of the first field with more
// than two named values, in two of them, and not the first one-bit field.
std::string where_markdown()
{
    std::string out;
    for (const ctlword::warning& w : layout::warnings) {
        out += "    python3 -m ctlword --where '" + std::string(w.when.name) +
               " == " + std::string(w.when.name_of(w.is)) + " and " + std::string(w.other.name) +
               " != " + std::string(w.other.name_of(w.is_not)) + "' driver.log\n";
    }
    const auto* listed = std::find_if(layout::all.begin(), layout::all.end(),
                                      [](const bit_field& f) { return named(f).size() > 2; });
    const auto* one_bit = std::find_if(layout::all.begin(), layout::all.end(),
                                       [](const bit_field& f) { return f.width == 1; });
    if (listed != layout::all.end() && one_bit != layout::all.end()) {
        const std::vector<ctlword::value_record> names = named(*listed);
        out += "    python3 -m ctlword --where '" + std::string(listed->name) + " in (" +
               std::string(names[0].name) + ", " + std::string(names[1].name) + ") and not " +
               std::string(one_bit->name) + "' driver.log\n";
    }
    return out;
}

// The docs' worked example of --where, as a console session: a few lines of
// a log whose control word stands at one address, among them a word the
// first warning is given for, read with the warning's own rule as the
// condition. The rows are the row maker's own.
std::string where_console()
{
    const ctlword::warning& w = layout::warnings[0];
    const std::uint32_t quiet = w.when.put(w.is) | w.other.put(w.is_not);
    const std::uint32_t warned =
        w.when.put(w.is) | w.other.put(w.is_not ^ (1U << (w.other.width - 1)));
    const std::uint32_t busy = quiet | 0x808U;
    const std::string condition =
        std::string(w.when.name) + " == " + std::string(w.when.name_of(w.is)) + " and " +
        std::string(w.other.name) + " != " + std::string(w.other.name_of(w.is_not));
    const auto digits = [](std::uint32_t word) {
        std::string out;
        ctlword::prose::append_digits8(out, word);
        return out;
    };
    const auto line = [&digits](const char* time, const char* address, std::uint32_t word) {
        return "'W 4 0.000" + std::string(time) + " 1 " + address + " 0x" + digits(word) +
               " 0x0 0'";
    };
    std::string out = "```console\n$ printf '%s\\n' " + line("100", "0xfe803e00", quiet) + " " +
                      line("200", "0xfe800010", 1) + " \\\n    " +
                      line("300", "0xfe803e00", warned) + " " + line("400", "0xfe803e00", busy) +
                      " > driver.log\n";
    out += "$ python3 -m ctlword --find '0xfe803e00 0x([0-9a-f]+)' --fields " +
           std::string(w.when.name) + "," + std::string(w.other.name) + " --where '" + condition +
           "' driver.log\n";
    ctlword::rows rows(false, {&w.when, &w.other}, false, false);
    std::string error;
    rows.where(ctlword::condition::parse(condition, error));
    rows.start("", "\"driver.log\"");
    std::vector<std::string> texts;
    for (const std::uint32_t word : {quiet, warned, busy}) {
        texts.push_back(digits(word));
    }
    rows.found({texts[0], texts[1], texts[2]}, {1, 3, 4});
    out += rows.header();
    out += rows.take();
    return out + "```\n";
}

// The docs' example of a live log: a word the first warning is not given
// for, then, a second later, one it is, each read from a pipe as it comes.
std::string live_console()
{
    const ctlword::warning& w = layout::warnings[0];
    const std::uint32_t quiet = w.when.put(w.is) | w.other.put(w.is_not);
    const std::uint32_t warned = w.when.put(w.is) | w.other.put(w.is_not == 0 ? 1 : 0);
    const auto hex = [](std::uint32_t word) {
        std::string digits;
        ctlword::prose::append_digits8(digits, word);
        const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
        return digits.substr(first);
    };
    ctlword::rows rows(false, {&w.other}, false, false);
    rows.start("", "\"-\"");
    static_cast<void>(rows.lines(hex(quiet) + "\n" + hex(warned) + "\n", 1));
    return "```console\n$ (echo " + hex(quiet) + "; sleep 1; echo " + hex(warned) +
           ") | python3 -m ctlword --fields " + std::string(w.other.name) + "\n" + rows.header() +
           std::string(rows.take()) + "```\n";
}

constexpr command commands[] = {
    {"where-markdown", where_markdown, "the docs' examples of --where"},
    {"live-console", live_console, "the docs' example of a live log, run"},
    {"where-console", where_console, "the docs' worked example of --where, run"},
    {"diagram", diagram, "the word drawn field by field, bit 31 left"},
    {"diagram-markdown", diagram_markdown, "the same, as a markdown code block"},
    {"diagram-mdoc", diagram_mdoc, "the same, for the manual page"},
    {"fields-markdown", fields_markdown, "the table of fields, for the README"},
    {"fields-mdoc", fields_mdoc, "the same table, for the manual page"},
    {"ranges", ranges, "each field's bits as the prose says them"},
    {"facts", facts, "the counts and reserved bits, as sentences"},
    {"lines-mdoc", lines_mdoc, "the manual page's report lines, the warnings among them"},
    {"warning-markdown", warning_markdown, "when the report warns, for the README"},
    {"values-markdown", values_markdown, "the name of each value, for the README"},
    {"values-mdoc", values_mdoc, "the same, for the manual page"},
};

}  // namespace

const exporter docs{commands};

}  // namespace derive
