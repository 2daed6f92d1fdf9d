// SPDX-License-Identifier: MIT
// ctlword-derive: prints what follows from the word's layout, for the docs
// to hold and the tests to compare them with; ctlword_regen writes its
// output into the committed files. In a cross build it runs under the
// emulator, like the tool.
//
//   ctlword-derive diagram           the word drawn field by field, bit 31 left
//   ctlword-derive fields-markdown   the table of fields, for the README
//   ctlword-derive fields-mdoc       the same table, for the manual page
//   ctlword-derive ranges            each field's bits as the prose says them
//   ctlword-derive facts             the counts and reserved bits, as sentences
//   ctlword-derive lines-mdoc-head   the manual page's report lines before bop's
//   ctlword-derive lines-mdoc-tail   and from bop's on
//   ctlword-derive alike-words       the words whose every field holds one value
//   ctlword-derive python-stub       ctlword/_ctlword.pyi, the Python module's types
//   ctlword-derive layout-json       the layout and its texts as JSON
//   ctlword-derive c-header          <ctlword/ctlword.h>, the layout for C
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <ctlword/control_word.hpp>

namespace {

using ctlword::bit_field;
namespace layout = ctlword::layout;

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

// "31, 24 and 15": the reserved bits, highest first.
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

// "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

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

std::string named_by(std::size_t i)
{
    const std::string name(layout::all[i].name);
    return ctlword::all_texts[i].is_table() ? name + "_names" : name + "_texts";
}

std::string fields_markdown()
{
    std::string out = "| Bits | Field | Selects | Values | Reserved values | Named by |\n"
                      "|---|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        out += "| " + bits_of(f) + " | `" + std::string(f.name) + "` | " + std::string(f.about) +
               " | " + number(unsigned(f.values())) + " | " + reserved_values_list(f) + " | `" +
               named_by(i) + "` |\n";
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

// Each field's report label and suffix, as the table gives them.
struct report_line {
    std::string_view label;
    std::string_view suffix;
};
constexpr report_line report_lines[] = {
#define CTLWORD_FIELD(field, low, width, about, label, suffix) {label, suffix},
#include <ctlword/fields.def>
};

// Text as lines of at most 80 bytes, broken at spaces, for the manual
// page's source.
std::string wrapped(std::string_view text)
{
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line > 0 && line + 1 + word.size() > 80) {
            out += "\n";
            line = 0;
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

// The manual page's items for the report lines of the fields before bop's
// (head) or from bop's on (tail): the warning stands between the two. A
// line with a label is quoted, its text a placeholder; the rest say what
// the field selects, and every item gives the field's bits.
std::string lines_mdoc(bool head)
{
    std::string out;
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        if ((f.low < layout::bop.low) != head) {
            continue;
        }
        const std::string_view label = report_lines[i].label;
        std::string about(f.about);
        out += ".It\n";
        if (!label.empty()) {
            const std::string_view suffix = report_lines[i].suffix;
            out +=
                ".Dq " + std::string(label.substr(0, label.find_last_not_of(' ') + 1)) + " Ar name";
            if (suffix.substr(0, 2) == ", ") {
                out += " , No " + std::string(suffix.substr(2));
            } else if (!suffix.empty()) {
                out += " No " + std::string(suffix);
            }
            out += " ,\n";
        } else {
            about[0] = static_cast<char>(about[0] - 'a' + 'A');
        }
        out += wrapped(about + " (" + range(f) + ").");
    }
    return out;
}

std::string lines_mdoc_head()
{
    return lines_mdoc(true);
}

std::string lines_mdoc_tail()
{
    return lines_mdoc(false);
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
            texts.push_back(literal(ctlword::all_texts[i].of(v)));
        }
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"name\": " + literal(f.name);
        out += ", \"low\": " + number(f.low);
        out += ", \"width\": " + number(f.width);
        out += ", \"about\": " + literal(f.about);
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

// The typing stub of the Python module's extension, ctlword/_ctlword.pyi:
// every field is an attribute of Word and a keyword of encode and replace.
std::string python_stub()
{
    std::string out = R"(# SPDX-License-Identifier: MIT
# The types of ctlword's extension module, made by ctlword-derive from the
# decoder's table of fields (the target ctlword_regen writes it): do not
# edit it by hand.
from array import array
from typing import Any, Final, Union

from _typeshed import ReadableBuffer

# A field's value, or the text of one of its values.
_Value = Union[int, str]

class Field:
    @property
    def name(self) -> str: ...
    @property
    def low(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def mask(self) -> int: ...
    @property
    def max(self) -> int: ...
    @property
    def about(self) -> str: ...
    @property
    def two_way(self) -> bool: ...
    @property
    def texts(self) -> tuple[str, ...]: ...
    @property
    def reserved(self) -> tuple[int, ...]: ...

class Word:
    def __init__(self, word: int) -> None: ...
    @property
    def word(self) -> int: ...
)";
    std::string keywords;
    for (const bit_field& f : layout::all) {
        out += "    @property\n    def " + std::string(f.name) + "(self) -> int:\n        \"\"\"" +
               std::string(f.about) + ".\"\"\"\n";
        keywords += ", " + std::string(f.name) + ": _Value = ...";
    }
    out += R"(    def text(self, name: str) -> str: ...
    def report(self) -> str: ...
    @property
    def warns(self) -> bool: ...
    @property
    def reserved(self) -> tuple[str, ...]: ...
    @property
    def reserved_bits(self) -> tuple[int, ...]: ...
    def to_dict(self) -> dict[str, Any]: ...
    def replace(self, *, )" +
           keywords.substr(2) + R"() -> Word: ...
    def diff(self, other: Word) -> tuple[str, ...]: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

FIELDS: Final[tuple[Field, ...]]
RESERVED_MASK: Final[int]

def decode(word: int) -> Word: ...
def encode(*, )" +
           keywords.substr(2) + R"() -> int: ...
def report(word: int) -> str: ...
def read_hexval(text: Union[str, bytes]) -> int: ...
def fields_of(words: ReadableBuffer) -> dict[str, array[int]]: ...
def _split_loop(words: ReadableBuffer) -> int: ...
)";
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

std::string hex(std::uint32_t v)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) {
        out += digits[(v >> static_cast<unsigned>(shift)) & 15U];
    }
    return out + "u";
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
        out += hex(word).substr(2, 8) + "\n";
    }
    return out;
}

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        c = static_cast<char>(c - 'a' + 'A');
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

// A field's constants and its GET and PUT.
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
           "#define " + F + "_PUT(value) CTLWORD_PUT_(value, " + F + "_SHIFT, " + max + ")\n";
}

// The field's entry in CTLWORD_FIELDS.
std::string c_fields_entry(const bit_field& f, const std::string& kind)
{
    return " \\\n    X(" + upper(f.name) + ", " + std::string(f.name) + ", " + kind + ")";
}

std::string c_header()
{
    std::string out = R"(/* SPDX-License-Identifier: MIT */
/* <ctlword/ctlword.h>: the drawing-control word's layout for C programs,
 * and the texts that name every value of every field, as ctlword's report
 * prints them. Made by ctlword-derive from the C++ decoder's layout
 * (<ctlword/control_word.hpp>); the tests make it again and compare, so do
 * not edit it by hand.
 *
 * For each field F: CTLWORD_F_SHIFT (its lowest bit), CTLWORD_F_WIDTH,
 * CTLWORD_F_MASK (in place), CTLWORD_F_RESERVED_VALUES (bit v set when
 * value v is reserved: the engine gives it no meaning), CTLWORD_F_GET(word)
 * and CTLWORD_F_PUT(value).
 * PUT refuses a value too wide for its field, never cuts it: with gcc and
 * clang, in C, PUT of a constant is a constant expression and a constant
 * too wide does not compile (C++ has put<field, value>() in the C++
 * header); at run time the program aborts, as the C++ decoder's put does.
 * Check a value from outside first against CTLWORD_F_MASK >>
 * CTLWORD_F_SHIFT.
 *
 * The tables of texts: ctlword_F_names[value] for the five named fields,
 * ctlword_F_texts[set] for the eight two-way ones, where set is 0 or 1 (for
 * opacity, whether the value is non-zero). CTLWORD_FIELDS(X) calls X(F, f,
 * names or texts) for each field, lowest bit first. */
#ifndef CTLWORD_CTLWORD_H
#define CTLWORD_CTLWORD_H

#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define CTLWORD_UNUSED_ __attribute__((unused))
#else
#define CTLWORD_UNUSED_
#endif

/* A value put into its field; one wider than the field stops the program. */
static inline uint32_t ctlword_put_(uint32_t value, unsigned shift, uint32_t max)
{
    if (value > max) {
        abort();
    }
    return value << shift;
}

/* With gcc and clang, in C, PUT of an integer constant expression is one
 * itself, so drivers can fill static tables, enum constants and case
 * labels with it; one too wide for the field (-1 included) is an array of
 * negative size, whatever the optimisation level. Any other value takes
 * the checked function above. Whether an expression is an integer constant
 * expression is told by the type of a conditional: (void *)0 from one is a
 * null pointer constant, which leaves the other arm's int *. */
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__cplusplus)
#define CTLWORD_IS_ICE_(x) \
    __builtin_types_compatible_p(__typeof__(1 ? (void *)((long)(x) * 0l) : (int *)1), int *)
#define CTLWORD_ICE_OR_0_(x) __builtin_choose_expr(CTLWORD_IS_ICE_(x), (uintmax_t)(x), (uintmax_t)0)
#define CTLWORD_PUT_(value, shift, max)                                                     \
    __builtin_choose_expr(                                                                  \
        CTLWORD_IS_ICE_(value),                                                             \
        (((uint32_t)(value) << (shift)) |                                                   \
         0u * (uint32_t)sizeof(char[CTLWORD_ICE_OR_0_(value) <= (max) ? 1 : -1])),          \
        ctlword_put_((uint32_t)(value), (shift), (max)))
#else
#define CTLWORD_PUT_(value, shift, max) ctlword_put_((uint32_t)(value), (shift), (max))
#endif

)";
    out += "/* Bits " + reserved_list() + " are reserved: no field covers them. */\n";
    out += "#define CTLWORD_RESERVED_MASK " + hex(layout::reserved) + "\n";
    out += "/* A block write is only sound with the source-only boolean operation. */\n";
    out += "#define CTLWORD_ATYPE_BLK " + number(ctlword::atype_blk) + "u\n";
    out += "#define CTLWORD_BOP_SOURCE " + number(ctlword::bop_source) + "u\n\n";

    std::string fields = "#define CTLWORD_FIELDS(X)";
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        const std::string kind = ctlword::all_texts[i].is_table() ? "names" : "texts";
        out += c_macros(f);
        fields += c_fields_entry(f, kind);
        std::vector<std::string_view> texts;
        if (ctlword::all_texts[i].is_table()) {
            for (std::uint32_t v = 0; v <= f.max(); ++v) {
                texts.push_back(ctlword::all_texts[i].of(v));
            }
        } else {
            texts = {ctlword::all_texts[i].yes_no.clear, ctlword::all_texts[i].yes_no.set};
        }
        out += c_table("ctlword_" + std::string(f.name) + "_" + kind, texts) + "\n";
    }
    out += fields + "\n";
    out += R"(
#ifdef __cplusplus
}
#endif

#endif
)";
    return out;
}

}  // namespace

int main(int argc, char* argv[])
{
    struct output {
        const char* name;
        std::string (*make)();
    };
    const output outputs[] = {{"diagram", diagram},
                              {"fields-markdown", fields_markdown},
                              {"fields-mdoc", fields_mdoc},
                              {"ranges", ranges},
                              {"facts", facts},
                              {"lines-mdoc-head", lines_mdoc_head},
                              {"lines-mdoc-tail", lines_mdoc_tail},
                              {"alike-words", alike_words},
                              {"python-stub", python_stub},
                              {"layout-json", layout_json},
                              {"c-header", c_header}};
    for (const output& o : outputs) {
        if (argc == 2 && std::strcmp(argv[1], o.name) == 0) {
            const std::string text = o.make();
            return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                           std::fflush(stdout) == 0
                       ? 0
                       : 1;
        }
    }
    static_cast<void>(
        std::fputs("usage: ctlword-derive "
                   "diagram|fields-markdown|fields-mdoc|ranges|facts|alike-words|c-header\n",
                   stderr));
    return 2;
}
