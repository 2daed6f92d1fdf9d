// SPDX-License-Identifier: MIT
// The report of one decoded control word: its lines and their texts, with
// no I/O (write.hpp sends it out).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include <ctlword/control_word.hpp>

// The fixed texts of the report's first line, before the field lines.
namespace line_text {
inline constexpr std::string_view value = ctlword::layout::value_label;
inline constexpr std::string_view longest_value = "-2147483648";
}  // namespace line_text

// The longest line a field can give, its line feed included.
[[nodiscard]] constexpr std::size_t longest_line(const ctlword::bit_field& f) noexcept
{
    std::size_t text = 0;
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        text = std::max(text, f.texts.of(v).size());
    }
    return f.label.size() + text + f.suffix.size() + 1;
}

// No report is longer than every line at its longest at once, the
// warnings included: the value line, each field's line and each warning's.
inline constexpr std::size_t report_capacity = [] {
    std::size_t n = line_text::value.size() + line_text::longest_value.size() + 1;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        n += longest_line(f);
    }
    for (const ctlword::warning& rule : ctlword::layout::warnings) {
        n += rule.text.size() + 1;
    }
    return n;
}();

// One report, held without the heap so that it can leave in one write.
struct report_text {
    std::array<char, report_capacity> bytes;
    std::size_t size;

    [[nodiscard]] std::string_view view() const noexcept { return {bytes.data(), size}; }
};

// The report lines in their fixed order, each ending in a line feed. Each
// field's value is read through its field, held to its width, so a record
// filled by hand with too wide a value is reported as the bits the engine
// would see, and no lookup leaves its table.
[[nodiscard]] report_text format_report(const ctlword::control_word& w) noexcept;
