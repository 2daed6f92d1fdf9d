// SPDX-License-Identifier: MIT
// The tool's contract as a function, so that tests can call it in-process
// with any argument vector, the empty one included.
#pragma once

// Checks that exactly one argument follows the invocation name, then reads,
// splits and reports the word; otherwise writes the usage line. Returns the
// exit status: 0 after a report, 1 on wrong usage.
[[nodiscard]] int run_ctlword(int argc, const char* const argv[]) noexcept;
