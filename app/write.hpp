// SPDX-License-Identifier: MIT
// The tool's output: the report and the usage line, written with write(2).
#pragma once

#include <string_view>

#include <ctlword/control_word.hpp>

// Writes the report to standard output; the result of the write is ignored.
void write_report(const ctlword::control_word& w) noexcept;

// Writes all of s to fd, past partial writes and interrupted calls. Any other
// failure ends it quietly: the tool's status never depends on a write.
void write_all(int fd, std::string_view s) noexcept;

// Writes "usage: NAME hexval" to standard error with NAME byte for byte;
// the result of the write is ignored.
void write_usage(const char* name) noexcept;
