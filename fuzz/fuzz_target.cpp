// SPDX-License-Identifier: MIT
// Fuzzing the argument reading against an independent reading built on the
// C library, and checking the shape of the report for every word read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "hexval.hpp"
#include "report.hpp"
#include "strtoul_model.hpp"
#include <ctlword/control_word.hpp>

namespace {

// The value line and one line per field, and the warning right before the
// bop line exactly when the word is a block write without the source-only
// bop; each line non-empty and ended by one line feed. The rule is stated
// here on its own, by the numbers the engine's manual gives (atype 4, bop
// 12), not taken from the table's warning, so that the two check each other.
bool report_has_its_shape(std::uint32_t word, std::string_view report)
{
    const bool warned =
        ctlword::layout::atype.of(word) == 4U && ctlword::layout::bop.of(word) != 12U;
    constexpr std::size_t warning_line = 1 + ctlword::layout::index_of(ctlword::layout::bop);
    constexpr std::string_view warning_text = ctlword::layout::warnings[0].text;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < report.size()) {
        const std::size_t end = report.find('\n', start);
        if (end == std::string_view::npos || end == start) {
            return false;
        }
        if (lines == warning_line &&
            (report.substr(start, end - start) == warning_text) != warned) {
            return false;
        }
        ++lines;
        start = end + 1;
    }
    return lines == 1 + ctlword::layout::all.size() + (warned ? 1U : 0U);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The argument is the input up to its first NUL byte, as argv would hold it.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));

    std::size_t used = 0;
    std::size_t model_used = 0;
    const std::uint32_t word = read_hexval(text.c_str(), used);
    if (word != strtoul_model(text.c_str(), &model_used) || used != model_used) {
        std::abort();
    }
    if (!report_has_its_shape(word, format_report(ctlword::split_control_word(word)).view())) {
        std::abort();
    }
    return 0;
}
