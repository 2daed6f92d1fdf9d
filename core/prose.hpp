// SPDX-License-Identifier: MIT
// How the project's own texts list values and write a word: for what
// ctlword-derive prints and for the Python module's messages alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ctlword::prose {

// "a, b and c".
inline std::string listed(const std::vector<std::string>& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// "6, 7 and 10": numbers, lowest first as given.
inline std::string listed(const std::vector<std::uint32_t>& values)
{
    std::vector<std::string> items;
    items.reserve(values.size());
    for (const std::uint32_t v : values) {
        items.push_back(std::to_string(v));
    }
    return listed(items);
}

// The word's 8 hexadecimal digits, written at out.
inline void put_digits8(char* out, std::uint32_t v) noexcept
{
    static constexpr std::string_view digits = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) {
        *out++ = digits[(v >> static_cast<unsigned>(shift)) & 15U];
    }
}

// The word's 8 hexadecimal digits, at the end of out.
inline void append_digits8(std::string& out, std::uint32_t v)
{
    std::array<char, 8> digits{};
    put_digits8(digits.data(), v);
    out.append(digits.data(), digits.size());
}

// The word as 0x and 8 hexadecimal digits.
inline std::string hex_literal(std::uint32_t v)
{
    std::string out = "0x";
    append_digits8(out, v);
    return out;
}

}  // namespace ctlword::prose
