// SPDX-License-Identifier: MIT
// Reading the command-line argument as a 32-bit control word.
#include "hexval.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr bool is_space(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The digit's value, or -1 for a character that ends the number.
constexpr int hex_digit(char c) noexcept
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// hex_digit of each byte, looked up: a log of a million words is read a
// digit at a time, and the tests of ranges were a fifth of its reading.
constexpr std::array<std::int8_t, 256> digit_values = [] {
    std::array<std::int8_t, 256> values{};
    for (std::size_t b = 0; b < values.size(); ++b) {
        values[b] = static_cast<std::int8_t>(hex_digit(static_cast<char>(b)));
    }
    return values;
}();

constexpr int digit_of(char c) noexcept
{
    return digit_values[static_cast<unsigned char>(c)];
}
static_assert(digit_of('0') == 0 && digit_of('9') == 9 && digit_of('a') == 10 &&
              digit_of('F') == 15 && digit_of('g') == -1 && digit_of('\xff') == -1);

// The reading itself; *end is set where strtoul's end pointer would be:
// past the last digit read, or to text where no digit was read.
inline std::uint32_t read(const char* text, const char** end) noexcept
{
    const char* p = text;
    while (is_space(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // A 0x with no digit after it is the digit 0 and an x that ends the
    // number, as strtoul has it: the 0 is used.
    const char* const zero = p[0] == '0' ? p + 1 : nullptr;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    }
    // The magnitude is tested against 32 bits before the sign is applied, and
    // a wider accumulator never wraps: once past 32 bits the word is fixed.
    const char* const digits = p;
    std::uint64_t value = 0;
    for (int digit = digit_of(*p); digit >= 0; digit = digit_of(*++p)) {
        if (value <= UINT32_MAX) {
            value = value * 16U + static_cast<unsigned>(digit);
        }
    }
    if (p != digits) {
        *end = p;
    } else {
        *end = zero != nullptr ? zero : text;
    }
    if (value > UINT32_MAX) {
        return UINT32_MAX;
    }
    const auto magnitude = static_cast<std::uint32_t>(value);
    return negative ? 0U - magnitude : magnitude;
}

}  // namespace

std::uint32_t read_hexval(const char* text) noexcept
{
    const char* end = nullptr;
    return read(text, &end);
}

std::uint32_t read_hexval(const char* text, std::size_t& used) noexcept
{
    const char* end = nullptr;
    const std::uint32_t word = read(text, &end);
    used = static_cast<std::size_t>(end - text);
    return word;
}
