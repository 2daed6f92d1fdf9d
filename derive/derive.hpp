// SPDX-License-Identifier: MIT
// What ctlword-derive's exporters share: the form of a command, and the
// few ways of saying a field, a value or a list that more than one output
// uses. Each exporter is one file that makes one output, or one kind of
// output, from the layout's records; main.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <ctlword/control_word.hpp>

namespace derive {

using ctlword::bit_field;
namespace layout = ctlword::layout;

// A command: its name, what it prints, and what that is, for the usage.
struct command {
    std::string_view name;
    std::string (*make)();
    std::string_view what;
};

// The commands of one exporter.
struct exporter {
    const command* first;
    std::size_t count;

    template <std::size_t N>
    constexpr exporter(const command (&commands)[N]) noexcept  // NOLINT
        : first(commands), count(N)
    {
    }
    [[nodiscard]] constexpr const command* begin() const noexcept { return first; }
    [[nodiscard]] constexpr const command* end() const noexcept { return first + count; }
};

extern const exporter docs;
extern const exporter c_header;
extern const exporter python;
extern const exporter registers;
extern const exporter schema;
extern const exporter layout_json;
extern const exporter reports;
extern const exporter wireshark;
extern const exporter systemverilog;
extern const exporter rust;
extern const exporter map;

std::string number(std::uint64_t n);
unsigned high(const bit_field& f);
bool reserved_bit(unsigned bit);
// "bit 7" or "bits 0 to 3".
std::string range(const bit_field& f);
// The items with a separator between each two.
std::string joined(const std::vector<std::string>& items, std::string_view separator);
// The reserved bits, highest first, listed as prose lists ("a, b and c").
std::string reserved_bits_listed();
// A field's values that have a name, in order.
std::vector<ctlword::value_record> named(const bit_field& f);
// A lowercase ASCII letter as a capital; any other character as it is.
char upper(char c);
std::string upper(std::string_view name);
// snake_case as CamelCase: atype is Atype, line_open LineOpen, drill_2 Drill2.
std::string camel(std::string_view name);
// The word from bit 31 down: each field, and each run of reserved bits
// (field null), with its highest and lowest bit.
struct bit_run {
    unsigned high;
    unsigned low;
    const bit_field* field;
};
std::vector<bit_run> runs_from_the_top();
// Text as lines of at most 80 bytes, broken at spaces; each line after the
// first starts with indent.
std::string wrapped(std::string_view text, std::string_view indent = "");
// A file's bytes; error set, and "" given, where it cannot be read.
std::string read_file(const std::string& path, std::string& error);
// Each line of text (none empty) after what prefix gives for it.
template <typename Prefix>
std::string each_line(const std::string& text, Prefix prefix)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line = std::string_view(text).substr(at, next - at);
        out += prefix(line);
        out += line;
        at = next;
    }
    return out;
}

// Each line of text, indented four spaces: a markdown code block.
std::string indented(const std::string& text);
// The rule of a warning, by its fields' names and its values' numbers and
// names, "field is 4 (name) and other is not 12 (its_name)", each name
// between two quotes.
std::string rule_of(const ctlword::warning& w, std::string_view quote);

}  // namespace derive
