// SPDX-License-Identifier: MIT
// Built by the tests with each form of put: with the field's largest value
// (BEYOND 0) it compiles; one past it (BEYOND 1) it must not, since put
// refuses the value rather than cut it. TEMPLATE picks put<field, value>()
// over field.put(value).
#include <ctlword/control_word.hpp>

#ifndef BEYOND
#define BEYOND 0
#endif

constexpr std::uint32_t value = ctlword::layout::bop.max() + BEYOND;
#ifdef TEMPLATE
constexpr std::uint32_t word = ctlword::put<ctlword::layout::bop, value>();
#else
constexpr std::uint32_t word = ctlword::layout::bop.put(value);
#endif
static_assert(ctlword::layout::bop.of(word) == value);

int main()
{
    return 0;
}
