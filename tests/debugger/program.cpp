// SPDX-License-Identifier: MIT
// A program for the debuggers' tests: it splits a word, then calls stop(),
// where the tests stop it and look at the word and its record.
#include <cstdint>

#include <ctlword/control_word.hpp>

volatile std::uint32_t word = 0x40;
volatile double not_a_word = 1.5;
volatile std::uint64_t too_wide = std::uint64_t{1} << 40;
// The edges of what a word can be: every bit set, one bit past them, and
// minus one at 32 bits (the word's bits) and at 64 (no word).
volatile std::uint64_t all_set = 0xFFFFFFFF;
volatile std::uint64_t just_wider = std::uint64_t{1} << 32;
volatile std::int32_t minus_one_32 = -1;
volatile std::int64_t minus_one_64 = -1;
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
