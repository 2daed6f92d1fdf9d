// SPDX-License-Identifier: MIT
// Reading the argument: strtoul's base-16 rules, held at 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "hexval.hpp"

namespace {

struct reading {
    std::string text;
    std::uint32_t word;
};

// Long arguments are shown by their length and ends.
void PrintTo(const reading& r, std::ostream* os)
{
    if (r.text.size() <= 40) {
        *os << '"' << r.text << '"';
    } else {
        *os << r.text.size() << " bytes \"" << r.text.substr(0, 8) << "...\""
            << r.text.substr(r.text.size() - 8) << '"';
    }
}

class ReadHexval : public testing::TestWithParam<reading> {};

TEST_P(ReadHexval, GivesTheWord)
{
    EXPECT_EQ(read_hexval(GetParam().text.c_str()), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadHexval,
    testing::Values(
        // Digits, either case, with or without the prefix.
        reading{"40", 0x40}, reading{"0x40", 0x40}, reading{"0X40", 0x40},
        reading{"aBcDeF", 0xABCDEF}, reading{"AbCdEf", 0xABCDEF}, reading{"A", 0xA},
        reading{"0XFACE", 0xFACE}, reading{"0xabcdef12", 0xABCDEF12},
        // A leading zero is a digit like any other, not the start of a prefix.
        reading{"012", 0x12}, reading{"0012", 0x12}, reading{"-012", 0xFFFFFFEE},
        reading{"0x012", 0x12}, reading{"00x12", 0}, reading{"ffffffff", 0xFFFFFFFF},
        reading{"0", 0},
        // Leading white space of every kind is skipped.
        reading{" 40", 0x40}, reading{"\t\n\v\f\r 40", 0x40},
        // Reading stops at the first non-digit; the rest is ignored.
        reading{"40zz", 0x40}, reading{"40 41", 0x40}, reading{"4g0", 4}, reading{"0x40x1", 0x40},
        // No digit reads as 0.
        reading{"", 0}, reading{"zz", 0}, reading{"   ", 0}, reading{"-", 0}, reading{"+", 0},
        reading{"0x", 0}, reading{"0xzz", 0}, reading{"x40", 0},
        // A space between the sign and the digits: no digit is read.
        reading{"- 1", 0}, reading{"+ 1", 0},
        // One sign only, before the prefix.
        reading{"+40", 0x40}, reading{"+0x40", 0x40}, reading{"--1", 0}, reading{"0x-1", 0},
        reading{"-0x0", 0},
        // A minus negates modulo 2^32.
        reading{"-1", 0xFFFFFFFF}, reading{"-2", 0xFFFFFFFE}, reading{"-ffffffff", 1},
        reading{"-0x80000000", 0x80000000}, reading{"-0", 0},
        // A magnitude beyond 32 bits reads as 0xFFFFFFFF, sign or not, and
        // is not cut to its low 32 bits.
        reading{"100000000", 0xFFFFFFFF}, reading{"123456789", 0xFFFFFFFF},
        reading{"-100000000", 0xFFFFFFFF}, reading{"-0x123456789", 0xFFFFFFFF},
        reading{"10000000000000040", 0xFFFFFFFF},
        reading{"fffffffffffffffffffffffffffffffff", 0xFFFFFFFF},
        // Leading zeros do not count towards the 32 bits.
        reading{"0000000040", 0x40}, reading{"0x00000000ffffffff", 0xFFFFFFFF},
        reading{std::string(100000, '0') + "40", 0x40},
        reading{"-" + std::string(100000, '0') + "1", 0xFFFFFFFF}));

}  // namespace
