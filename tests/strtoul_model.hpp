// SPDX-License-Identifier: MIT
// A second reading of the argument, built on the C library rather than on
// the tool's own code: strtoul's base-16 rules at 32 bits, on top of
// strtoull, which is at least 64 bits on every platform. The tests and the
// fuzzer hold read_hexval to it.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The sign is taken off here, and the magnitude is held against 32 bits
// before the sign is applied. Where used is given, it is set to how many
// bytes strtoul's end pointer would have passed: 0 where nothing was read.
inline std::uint32_t strtoul_model(const char* text, std::size_t* used = nullptr)
{
    if (used != nullptr) {
        *used = 0;
    }
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    // strtoull would skip more white space or take a second sign here.
    if (*p == '-' || *p == '+' || std::isspace(static_cast<unsigned char>(*p)) != 0) {
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(p, &end, 16);
    if (used != nullptr && end != p) {
        *used = static_cast<std::size_t>(end - text);
    }
    if (errno == ERANGE || magnitude > 0xFFFFFFFFULL) {
        return 0xFFFFFFFF;
    }
    const auto m = static_cast<std::uint32_t>(magnitude);
    return negative ? 0U - m : m;
}
