// SPDX-License-Identifier: MIT
// The report of one decoded control word, and the tool's usage line.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include <ctlword/control_word.hpp>

// The fixed texts of the report's lines around the table texts.
namespace line_text {
inline constexpr std::string_view value = "the val is : ";
inline constexpr std::string_view opcode = "opcode: ";
inline constexpr std::string_view atype = "atype: ";
inline constexpr std::string_view zmode = "zmode: ";
inline constexpr std::string_view warning =
    "Error! Block (BLK) atype and non-source binary op chosen. Replace (S) bop will be used.";
inline constexpr std::string_view bop = "bop = ";
inline constexpr std::string_view bop_legend = ", where ~ = bitwise complement, ^ = xor";
inline constexpr std::string_view bitmod = "bitmod: ";
inline constexpr std::string_view longest_value = "-2147483648";
}  // namespace line_text

template <std::size_t N>
[[nodiscard]] constexpr std::size_t longest(const std::array<std::string_view, N>& texts) noexcept
{
    std::size_t n = 0;
    for (const std::string_view t : texts) {
        n = std::max(n, t.size());
    }
    return n;
}

[[nodiscard]] constexpr std::size_t longest(ctlword::two_way t) noexcept
{
    return std::max(t.set.size(), t.clear.size());
}

// The longest report any word can give: every line at its longest text, the
// warning included, each with its line feed.
inline constexpr std::size_t report_capacity =
    line_text::value.size() + line_text::longest_value.size() + line_text::opcode.size() +
    longest(ctlword::opcode_names) + line_text::atype.size() + longest(ctlword::atype_names) +
    longest(ctlword::xyblit_texts) + line_text::zmode.size() + longest(ctlword::zmode_names) +
    longest(ctlword::solid_texts) + longest(ctlword::arclear_texts) +
    longest(ctlword::sgnclear_texts) + longest(ctlword::shiftclear_texts) +
    line_text::warning.size() + line_text::bop.size() + longest(ctlword::bop_names) +
    line_text::bop_legend.size() + longest(ctlword::opacity_texts) + line_text::bitmod.size() +
    longest(ctlword::bitmod_names) + longest(ctlword::pattern_texts) +
    longest(ctlword::bgtransparent_texts) + 15;

// One report, held without the heap so that it can leave in one write.
struct report_text {
    std::array<char, report_capacity> bytes;
    std::size_t size;

    [[nodiscard]] std::string_view view() const noexcept { return {bytes.data(), size}; }
};

// The report lines in their fixed order, each ending in a line feed.
[[nodiscard]] report_text format_report(const ctlword::control_word& w) noexcept;

// Writes the report to standard output; the result of the write is ignored.
void write_report(const ctlword::control_word& w) noexcept;

// Writes all of s to fd, past partial writes and interrupted calls. Any other
// failure ends it quietly: the tool's status never depends on a write.
void write_all(int fd, std::string_view s) noexcept;

// Writes "usage: NAME hexval" to standard error with NAME byte for byte;
// the result of the write is ignored.
void write_usage(const char* name) noexcept;
