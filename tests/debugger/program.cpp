// SPDX-License-Identifier: MIT
// A program for the debuggers' tests: it splits a word, then calls stop(),
// where the tests stop it and look at the word and its record.
#include <array>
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
// A driver's own structures: a job holding a record it changed after the
// split (its first and last fields one more than the word's, within their
// widths), the words of a command list, and a record with a member wider
// than its field.
struct job_t {
    ctlword::control_word ctl;
};
job_t job{};
volatile std::uint32_t job_word = 0xc0848;
std::array<std::uint32_t, 8> cmds{};
ctlword::control_word wide{};

__attribute__((noinline)) void stop()
{
    asm volatile("");
}

int main()
{
    record = ctlword::split_control_word(word);
    job.ctl = ctlword::split_control_word(job_word);
    for (const ctlword::bit_field& f :
         {ctlword::layout::all.front(), ctlword::layout::all.back()}) {
        job.ctl.*f.value = (job.ctl.*f.value + 1) & f.max();
    }
    cmds[3] = word;
    wide = record;
    wide.*ctlword::layout::all.front().value = ctlword::layout::all.front().max() + 1;
    stop();
    return 0;
}
