// SPDX-License-Identifier: MIT
// Built twice by the tests: with a value that fits the field it compiles;
// with one bit too many it must not, since put refuses it in a constant
// expression rather than cutting it.
#include <ctlword/control_word.hpp>

#ifndef VALUE
#define VALUE 15
#endif

constexpr std::uint32_t word = ctlword::layout::bop.put(VALUE);
static_assert(ctlword::layout::bop.of(word) == VALUE);

int main()
{
    return 0;
}
