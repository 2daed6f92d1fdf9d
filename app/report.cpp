// SPDX-License-Identifier: MIT
// The report of one decoded control word, and the tool's usage line.
#include "report.hpp"

#include <cerrno>
#include <cstdint>

#include <unistd.h>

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
        std::array<char, 11> digits{};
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
    report_builder r;
    r.add(line_text::value);
    r.add_signed(w.word);
    r.line("");
    r.add(line_text::opcode);
    r.line(ctlword::opcode_names[w.opcode]);
    r.add(line_text::atype);
    r.line(ctlword::atype_names[w.atype]);
    r.line(ctlword::xyblit_texts.of(w.xyblit != 0));
    r.add(line_text::zmode);
    r.line(ctlword::zmode_names[w.zmode]);
    r.line(ctlword::solid_texts.of(w.solid != 0));
    r.line(ctlword::arclear_texts.of(w.arclear != 0));
    r.line(ctlword::sgnclear_texts.of(w.sgnclear != 0));
    r.line(ctlword::shiftclear_texts.of(w.shiftclear != 0));
    if (w.atype == ctlword::atype_blk && w.bop != ctlword::bop_source) {
        r.line(line_text::warning);
    }
    // The bop line names the field's own value, also after the warning.
    r.add(line_text::bop);
    r.add(ctlword::bop_names[w.bop]);
    r.line(line_text::bop_legend);
    r.line(ctlword::opacity_texts.of(w.opacity != 0));
    r.add(line_text::bitmod);
    r.line(ctlword::bitmod_names[w.bitmod]);
    r.line(ctlword::pattern_texts.of(w.pattern != 0));
    r.line(ctlword::bgtransparent_texts.of(w.bgtransparent != 0));
    return r.text();
}

void write_all(int fd, std::string_view s) noexcept
{
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

void write_report(const ctlword::control_word& w) noexcept
{
    const report_text report = format_report(w);
    write_all(STDOUT_FILENO, report.view());
}

void write_usage(const char* name) noexcept
{
    write_all(STDERR_FILENO, "usage: ");
    write_all(STDERR_FILENO, name);
    write_all(STDERR_FILENO, " hexval\n");
}
