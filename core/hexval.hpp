// SPDX-License-Identifier: MIT
// Reading the command-line argument as a 32-bit control word.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads text by the base-16 rules of strtoul, taken at 32 bits on every
// platform: leading white space, one optional sign, an optional 0x or 0X,
// then hexadecimal digits up to the first other character. No digit reads
// as 0; a magnitude beyond 32 bits reads as 0xFFFFFFFF, sign or not; a minus
// otherwise negates modulo 2^32. Never fails.
[[nodiscard]] std::uint32_t read_hexval(const char* text) noexcept;

// The same reading, which also says how many bytes of text it used, as
// strtoul's end pointer would: the white space, sign, prefix and digits, up
// to the last digit; 0 where no digit was read. A 0x with no digit after it
// uses its 0 ("0x" and "0xg" use 1 byte, "-0x" 2).
[[nodiscard]] std::uint32_t read_hexval(const char* text, std::size_t& used) noexcept;
