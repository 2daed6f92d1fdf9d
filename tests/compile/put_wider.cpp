// SPDX-License-Identifier: MIT
// Built by the tests with each form of put: with a value that fits the
// field it compiles; with one bit too many it must not, since put refuses it
// rather than cut it. TEMPLATE picks put<field, value>() over field.put(value).
#include <ctlword/control_word.hpp>

#ifndef VALUE
#define VALUE 15
#endif

#ifdef TEMPLATE
constexpr std::uint32_t word = ctlword::put<ctlword::layout::bop, VALUE>();
#else
constexpr std::uint32_t word = ctlword::layout::bop.put(VALUE);
#endif
static_assert(ctlword::layout::bop.of(word) == VALUE);

int main()
{
    return 0;
}
