// SPDX-License-Identifier: MIT
// The report of one decoded control word.
#include "report.hpp"

namespace {

// Appends to a report; the capacity is the longest report, so nothing is
// ever cut, and the bound only guards against a line added without it.
class report_builder {
public:
    void add(std::string_view s) noexcept
    {
        const std::size_t n = std::min(s.size(), out_.bytes.size() - out_.size);
        s.copy(out_.bytes.data() + out_.size, n);
        out_.size += n;
    }
    void line(std::string_view s) noexcept
    {
        add(s);
        add("\n");
    }
    // The word as a two's-complement signed 32-bit integer, in decimal.
    void add_signed(std::uint32_t word) noexcept
    {
        const bool negative = (word >> 31) != 0;
        std::uint32_t magnitude = negative ? 0U - word : word;
        std::array<char, line_text::longest_value.size()> digits{};
        std::size_t first = digits.size();
        do {
            digits[--first] = static_cast<char>('0' + magnitude % 10U);
            magnitude /= 10U;
        } while (magnitude != 0);
        if (negative) {
            digits[--first] = '-';
        }
        add({digits.data() + first, digits.size() - first});
    }
    [[nodiscard]] const report_text& text() const noexcept { return out_; }

private:
    report_text out_{};
};

}  // namespace

report_text format_report(const ctlword::control_word& w) noexcept
{
    constexpr std::size_t bop = index_of(ctlword::layout::bop);
    report_builder r;
    r.add(line_text::value);
    r.add_signed(w.word);
    r.line("");
    for (std::size_t i = 0; i < ctlword::layout::all.size(); ++i) {
        if (i == bop && warns(ctlword::layout::atype.of(w), ctlword::layout::bop.of(w))) {
            r.line(line_text::warning);
        }
        r.add(field_lines[i].label);
        r.add(ctlword::all_texts[i].of(ctlword::layout::all[i].of(w)));
        r.line(field_lines[i].legend);
    }
    return r.text();
}
