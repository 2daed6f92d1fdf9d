// SPDX-License-Identifier: MIT
// The report of one decoded control word.
#include "report.hpp"

#include <utility>

namespace {

// Appends to a report, whose capacity is no less than the longest report.
class report_builder {
public:
    void add(std::string_view s) noexcept
    {
        s.copy(out_.bytes.data() + out_.size, s.size());
        out_.size += s.size();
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

// The line of field I. Everything but the field's value is known at compile
// time, so each line compiles to what a hand-written one would: a two-way
// text is chosen between two literals, a table text read from its table,
// and no table of tables is kept in the tool, where each of its pointers
// would cost a relocation at every start.
template <std::size_t I, std::size_t K>
void add_warning_line(report_builder& r, const ctlword::control_word& w) noexcept
{
    // The warning read in place, never copied: a copy would bring the
    // table's records into the tool, with a relocation at every start for
    // each of their pointers.
    if constexpr (ctlword::layout::warnings[K].before == I) {
        if (ctlword::layout::warnings[K].fires(w)) {
            r.line(ctlword::layout::warnings[K].text);
        }
    }
}

// The lines of the warnings that stand before field I's line.
template <std::size_t I, std::size_t... K>
void add_warning_lines(report_builder& r, const ctlword::control_word& w,
                       std::index_sequence<K...> /*warnings*/) noexcept
{
    (add_warning_line<I, K>(r, w), ...);
}

template <std::size_t I>
void add_field_line(report_builder& r, const ctlword::control_word& w) noexcept
{
    constexpr ctlword::bit_field field = ctlword::layout::all[I];
    add_warning_lines<I>(r, w, std::make_index_sequence<ctlword::layout::warnings.size()>{});
    if constexpr (!field.label.empty()) {
        r.add(field.label);
    }
    if constexpr (field.texts.is_table()) {
        r.add(field.texts.names[field.of(w)]);
    } else {
        r.add(field.texts.yes_no.of(field.of(w) != 0));
    }
    r.line(field.suffix);
}

template <std::size_t... I>
void add_field_lines(report_builder& r, const ctlword::control_word& w,
                     std::index_sequence<I...> /*fields*/) noexcept
{
    (add_field_line<I>(r, w), ...);
}

}  // namespace

report_text format_report(const ctlword::control_word& w) noexcept
{
    report_builder r;
    r.add(line_text::value);
    r.add_signed(w.word);
    r.line("");
    add_field_lines(r, w, std::make_index_sequence<ctlword::layout::all.size()>{});
    return r.text();
}
