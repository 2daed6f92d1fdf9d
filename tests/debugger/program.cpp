// SPDX-License-Identifier: MIT
// A program for the debuggers' tests: it splits a word, then calls stop(),
// where the tests stop it and look at the word and its record.
#include <cstdint>

#include <ctlword/control_word.hpp>

volatile std::uint32_t word = 0x40;
volatile double not_a_word = 1.5;
volatile std::uint64_t too_wide = std::uint64_t{1} << 40;
ctlword::control_word record{};

__attribute__((noinline)) void stop()
{
    asm volatile("");
}

int main()
{
    record = ctlword::split_control_word(word);
    stop();
    return 0;
}
