// SPDX-License-Identifier: MIT
// PCRE2's 8-bit library as the module's matchers take it: what it makes,
// owned, and its error codes as text.
#pragma once

// Ties each PCRE2 handle to a unique_ptr that frees it with the library's matching call, and turns
// error codes into text. The width must be defined before pcre2.h is included, as it makes the
// unsuffixed names mean the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ctlword::python::pcre2 {

// Stateless, so the owning pointer is no larger than a raw one; unique_ptr skips the call when it
// holds null.
struct code_free {
    void operator()(pcre2_code* c) const noexcept { pcre2_code_free(c); }
};
struct data_free {
    void operator()(pcre2_match_data* d) const noexcept { pcre2_match_data_free(d); }
};
struct context_free {
    void operator()(pcre2_match_context* c) const noexcept { pcre2_match_context_free(c); }
};
struct compile_context_free {
    void operator()(pcre2_compile_context* c) const noexcept { pcre2_compile_context_free(c); }
};
using code = std::unique_ptr<pcre2_code, code_free>;
using match_data = std::unique_ptr<pcre2_match_data, data_free>;
using match_context = std::unique_ptr<pcre2_match_context, context_free>;
using compile_context = std::unique_ptr<pcre2_compile_context, compile_context_free>;

inline std::string message_of(int error)
{
    std::vector<PCRE2_UCHAR> text(256);
    const int n = pcre2_get_error_message(error, text.data(), text.size());
    // Negative for a code PCRE2 doesn't know or a text too long for the buffer: the number stands
    // in, as "error 9999". Otherwise n leaves out the closing zero.
    return n < 0 ? "error " + std::to_string(error)
                 : std::string(reinterpret_cast<const char*>(text.data()),
                               static_cast<std::size_t>(n));
}

}  // namespace ctlword::python::pcre2
