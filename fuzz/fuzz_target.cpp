// SPDX-License-Identifier: MIT
// Fuzzing the argument reading against an independent reading built on the
// C library, and checking the shape of the report for every word read.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hexval.hpp"
#include "report.hpp"
#include <ctlword/control_word.hpp>

namespace {

// strtoul's base-16 rules at 32 bits, on top of the C library's strtoull:
// the sign is taken off here, and the magnitude is held against 32 bits
// before the sign is applied.
std::uint32_t reference(const char* text)
{
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // strtoull would skip more white space or take a second sign here.
    if (*p == '-' || *p == '+' || std::isspace(static_cast<unsigned char>(*p)) != 0) {
        return 0;
    }
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, 16);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFULL) {
        return 0xFFFFFFFF;
    }
    const auto m = static_cast<std::uint32_t>(magnitude);
    return negative ? 0U - m : m;
}

constexpr std::string_view warning =
    "Error! Block (BLK) atype and non-source binary op chosen. Replace (S) bop will be used.\n";

// 14 lines, or 15 with the warning as the tenth exactly when the word is a
// block write without the source-only bop; each line non-empty and ended by
// one line feed.
bool report_has_its_shape(std::uint32_t word, std::string_view report)
{
    const bool warned = ((word >> 4) & 7U) == 4 && ((word >> 16) & 15U) != 12;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find('\n', start);
        if (end == std::string_view::npos || end == start) {
            return false;
        }
        if (lines == 9 && (report.substr(start, end + 1 - start) == warning) != warned) {
            return false;
        }
        ++lines;
        start = end + 1;
    }
    return lines == (warned ? 15U : 14U);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The argument is the input up to its first NUL byte, as argv would hold it.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));

    const std::uint32_t word = read_hexval(text.c_str());
    if (word != reference(text.c_str())) {
        std::abort();
    }
    if (!report_has_its_shape(word, format_report(ctlword::split_control_word(word)).view())) {
        std::abort();
    }
    return 0;
}
