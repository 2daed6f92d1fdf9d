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

// The fixed texts of the report's lines around the field texts.
namespace line_text {
inline constexpr std::string_view value = "the val is : ";
inline constexpr std::string_view longest_value = "-2147483648";
inline constexpr std::string_view warning =
    "Error! Block (BLK) atype and non-source binary op chosen. Replace (S) bop will be used.";
}  // namespace line_text

// How the report writes one field's line: its label, the field's text, then
// a legend.
struct field_line {
    std::string_view label;
    std::string_view legend;

    // No default, so that a line left out of field_lines does not compile.
    constexpr field_line(std::string_view l, std::string_view g) noexcept : label(l), legend(g) {}
};

// The line of each field, in the order of layout::all, which is the report's
// order; a field left out does not compile.
inline constexpr std::array<field_line, ctlword::layout::all.size()> field_lines{{
    {"opcode: ", ""},                                       // opcode
    {"atype: ", ""},                                        // atype
    {"", ""},                                               // xyblit
    {"zmode: ", ""},                                        // zmode
    {"", ""},                                               // solid
    {"", ""},                                               // arclear
    {"", ""},                                               // sgnclear
    {"", ""},                                               // shiftclear
    {"bop = ", ", where ~ = bitwise complement, ^ = xor"},  // bop
    {"", ""},                                               // opacity
    {"bitmod: ", ""},                                       // bitmod
    {"", ""},                                               // pattern
    {"", ""},                                               // bgtransparent
}};

// A block write is only sound with the source-only boolean operation; the
// warning stands right before the bop line, which still names the word's
// own operation.
[[nodiscard]] constexpr bool warns(std::uint32_t atype, std::uint32_t bop) noexcept
{
    return atype == ctlword::atype_blk && bop != ctlword::bop_source;
}

// Where a field stands in layout::all.
[[nodiscard]] constexpr std::size_t index_of(const ctlword::bit_field& f) noexcept
{
    std::size_t i = 0;
    while (i < ctlword::layout::all.size() && ctlword::layout::all[i].low != f.low) {
        ++i;
    }
    return i;
}

// The length of field i's line for value v, its line feed included.
[[nodiscard]] constexpr std::size_t line_size(std::size_t i, std::uint32_t v) noexcept
{
    return field_lines[i].label.size() + ctlword::all_texts[i].of(v).size() +
           field_lines[i].legend.size() + 1;
}

// The length of a word's text read as a signed 32-bit decimal number.
[[nodiscard]] constexpr std::size_t signed_length(std::uint32_t word) noexcept
{
    const bool negative = (word >> 31) != 0;
    std::uint32_t magnitude = negative ? 0U - word : word;
    std::size_t n = negative ? 2 : 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++n;
    }
    return n;
}

// The longest value line of any word from lo to hi: the largest
// non-negative word and the most negative one have the longest texts.
[[nodiscard]] constexpr std::size_t longest_value_line(std::uint32_t lo, std::uint32_t hi) noexcept
{
    constexpr std::uint32_t top = 0x80000000U;
    std::size_t n = 0;
    if (lo < top) {
        n = signed_length(hi < top ? hi : top - 1);
    }
    if (hi >= top) {
        n = std::max(n, signed_length(lo > top ? lo : top));
    }
    return line_text::value.size() + n + 1;
}

// The longest report any word gives, found by a search over the word from
// its highest bits down. The lines are not independent: the warning comes
// only with some pairs of atype and bop, and the value line is longest for
// the most negative words, which leave the high fields little choice. So
// the search fixes one field (or reserved bit) at a time and drops every
// branch that, with each line still open at its longest, cannot beat the
// longest report found so far.
class longest_report_search {
public:
    constexpr longest_report_search() noexcept
    {
        for (std::size_t i = 0; i < fields; ++i) {
            // Each field's values, longest line first, so that the first
            // reports the search meets are long and prune the rest early.
            const std::uint32_t max = ctlword::layout::all[i].max();
            for (std::uint32_t v = 0; v <= max; ++v) {
                std::uint32_t k = v;
                for (; k > 0 && line_size(i, order_[i][k - 1]) < line_size(i, v); --k) {
                    order_[i][k] = order_[i][k - 1];
                }
                order_[i][k] = v;
            }
            longest_[i] = (i == atype || i == bop) ? 0 : line_size(i, order_[i][0]);
            open_ += longest_[i];
        }
        // The fields and the reserved bits, highest first.
        std::size_t g = 0;
        for (unsigned bit = 32; bit-- > 0;) {
            for (std::size_t i = 0; i < fields; ++i) {
                if (ctlword::layout::all[i].low == bit) {
                    groups_[g++] = {bit, ctlword::layout::all[i].width, i};
                }
            }
            if (((ctlword::layout::reserved >> bit) & 1U) != 0) {
                groups_[g++] = {bit, 1, fields};
            }
        }
    }

    [[nodiscard]] constexpr std::size_t run() noexcept
    {
        visit(0, 0, 0, open_);
        return best_;
    }

private:
    static constexpr std::size_t fields = ctlword::layout::all.size();
    static constexpr std::size_t atype = index_of(ctlword::layout::atype);
    static constexpr std::size_t bop = index_of(ctlword::layout::bop);
    static constexpr std::size_t reserved_bits = [] {
        std::size_t n = 0;
        for (std::uint32_t r = ctlword::layout::reserved; r != 0; r &= r - 1) {
            ++n;
        }
        return n;
    }();

    struct group {
        unsigned low;
        unsigned width;
        std::size_t field;  // fields for a reserved bit, which has no line
    };

    // The longest atype and bop lines, with the warning between them where
    // it stands, that the values still open allow.
    [[nodiscard]] constexpr std::size_t pair_bound() const noexcept
    {
        const auto values = [this](std::size_t i) {
            const std::uint32_t max = ctlword::layout::all[i].max();
            return std::pair{known_[i] ? value_[i] : 0U, known_[i] ? value_[i] : max};
        };
        const auto [a_first, a_last] = values(atype);
        const auto [b_first, b_last] = values(bop);
        std::size_t n = 0;
        for (std::uint32_t a = a_first; a <= a_last; ++a) {
            for (std::uint32_t b = b_first; b <= b_last; ++b) {
                const std::size_t warning = warns(a, b) ? line_text::warning.size() + 1 : 0;
                n = std::max(n, line_size(atype, a) + line_size(bop, b) + warning);
            }
        }
        return n;
    }

    // Groups 0 to g - 1 are fixed in word, and their lines are `fixed`
    // bytes; `open` is the sum of the longest lines of the fields not yet
    // fixed. Every bit below group g - 1 is still free. The atype and bop
    // lines are in neither sum: pair_bound takes them together.
    constexpr void visit(std::size_t g, std::uint32_t word, std::size_t fixed,
                         std::size_t open) noexcept
    {
        const unsigned free_bits = g < groups_.size() ? groups_[g].low + groups_[g].width : 0;
        const std::uint32_t free = free_bits == 32 ? ~0U : (1U << free_bits) - 1U;
        // Once every group is fixed, this is the report's length exactly.
        const std::size_t bound =
            fixed + open + longest_value_line(word, word | free) + pair_bound();
        if (bound <= best_) {
            return;
        }
        if (g == groups_.size()) {
            best_ = bound;
            return;
        }
        const group& at = groups_[g];
        if (at.field == fields) {
            visit(g + 1, word | 1U << at.low, fixed, open);
            visit(g + 1, word, fixed, open);
            return;
        }
        for (std::uint32_t k = 0; k <= ctlword::layout::all[at.field].max(); ++k) {
            const std::uint32_t v = order_[at.field][k];
            known_[at.field] = true;
            value_[at.field] = v;
            const bool paired = at.field == atype || at.field == bop;
            const std::size_t line = paired ? 0 : line_size(at.field, v);
            visit(g + 1, word | v << at.low, fixed + line, open - longest_[at.field]);
            known_[at.field] = false;
        }
    }

    static constexpr std::size_t most_values = [] {
        std::size_t n = 0;
        for (const ctlword::bit_field& f : ctlword::layout::all) {
            n = std::max(n, f.values());
        }
        return n;
    }();

    std::array<std::array<std::uint32_t, most_values>, fields> order_{};
    std::array<std::size_t, fields> longest_{};
    std::size_t open_ = 0;
    std::array<group, fields + reserved_bits> groups_{};
    std::array<bool, fields> known_{};
    std::array<std::uint32_t, fields> value_{};
    std::size_t best_ = 0;
};

// The longest report any word gives; a word that gives it: c0170845.
inline constexpr std::size_t report_capacity = longest_report_search().run();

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
