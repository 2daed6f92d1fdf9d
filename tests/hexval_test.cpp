// SPDX-License-Identifier: MIT
// Reading the argument: strtoul's base-16 rules, held at 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hexval.hpp"
#include "strtoul_model.hpp"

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

// The reading rules, case by case.
const reading readings[] = {
    // Digits, either case, with or without the prefix.
    reading{"40", 0x40}, reading{"0x40", 0x40}, reading{"0X40", 0x40}, reading{"aBcDeF", 0xABCDEF},
    reading{"AbCdEf", 0xABCDEF}, reading{"A", 0xA}, reading{"0XFACE", 0xFACE},
    reading{"0xabcdef12", 0xABCDEF12},
    // A leading zero is a digit like any other, not the start of a prefix.
    reading{"012", 0x12}, reading{"0012", 0x12}, reading{"-012", 0xFFFFFFEE},
    reading{"0x012", 0x12}, reading{"00x12", 0}, reading{"ffffffff", 0xFFFFFFFF}, reading{"0", 0},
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
    reading{"-" + std::string(100000, '0') + "1", 0xFFFFFFFF}};

INSTANTIATE_TEST_SUITE_P(Rules, ReadHexval, testing::ValuesIn(readings));

// How much of the text the reading used, as the page shows it and as
// strtoul's end pointer says: up to the last digit, white space, sign and
// prefix included; nothing where no digit was read, but the 0 of a 0x with
// no digit after it. The word is the same as without the count.
TEST(ReadHexval, SaysHowMuchItRead)
{
    const std::pair<const char*, std::size_t> cases[] = {
        {"40", 2},         {"40zz", 2},  {" \t40 41", 4}, {"-0x12g", 5},
        {"+1", 2},         {"zz", 0},    {"", 0},         {"0x", 1},
        {"0xzz", 1},       {"0xg", 1},   {"-0x", 2},      {" +0X", 3},
        {"- 1", 0},        {"00x12", 2}, {"0x40x1", 4},   {"123456789abz", 11},
        {"-100000000", 10}};
    for (const auto& [text, want] : cases) {
        std::size_t used = 99;
        EXPECT_EQ(read_hexval(text, used), read_hexval(text)) << text;
        EXPECT_EQ(used, want) << text;
    }
}

// Arguments shown with every byte visible.
std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15U];
        }
    }
    return '"' + out + '"';
}

// The second readings: the model built on strtoull everywhere, and, where
// unsigned long is 32 bits, the C library's own strtoul, which is then
// exactly the rule.
struct second_reading {
    const char* name;
    std::uint32_t (*read)(const char*, std::size_t*);
};

std::uint32_t c_library(const char* text, std::size_t* used)
{
    char* end = nullptr;
    const auto word = static_cast<std::uint32_t>(std::strtoul(text, &end, 16));
    *used = static_cast<std::size_t>(end - text);
    return word;
}

std::vector<second_reading> second_readings()
{
    std::vector<second_reading> r{{"strtoull model", [](const char* text, std::size_t* used) {
                                       return strtoul_model(text, used);
                                   }}};
    if (ULONG_MAX == 0xFFFFFFFFUL) {
        r.push_back({"strtoul", c_library});
    }
    return r;
}

TEST(AgreesWithTheCLibrary, OnTheReadingTable)
{
    for (const second_reading& second : second_readings()) {
        for (const reading& r : readings) {
            std::size_t ours = 0;
            std::size_t theirs = 0;
            EXPECT_EQ(read_hexval(r.text.c_str(), ours), second.read(r.text.c_str(), &theirs))
                << second.name << " on " << shown(r.text);
            EXPECT_EQ(ours, theirs) << second.name << " used on " << shown(r.text);
        }
    }
}

// Every argument made of: white space of each kind or a byte above 127, no
// sign, one or two, a prefix or something near one, 0 to 12 digits of
// either case (leading zeros among them), and trailing junk.
std::vector<std::string> generated_arguments()
{
    const char* const leads[] = {"",   " ",     "\t",   "\n",   "\v",  "\f",
                                 "\r", " \t\n", "\xa0", "\x85", "\xff"};
    const char* const signs[] = {"", "+", "-", "--", "+-", "-+", "++"};
    const char* const prefixes[] = {"", "0x", "0X", "x", "X", "0", "00", "0x0", "00x", "0xx"};
    const char* const tails[] = {"", "g", " 1", "x", "\xff", "-1", "0x1"};
    // Digit strings of each length: random lower case, random upper case,
    // and all digits at their largest. The seed is fixed, so that a failure
    // can be had again.
    std::vector<std::string> digits;
    std::mt19937 random(12345);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (std::size_t length = 0; length <= 12; ++length) {
        std::string lower;
        std::string upper;
        for (std::size_t i = 0; i < length; ++i) {
            lower += "0123456789abcdef"[random() % 16];
            upper += "0123456789ABCDEF"[random() % 16];
        }
        digits.push_back(lower);
        digits.push_back(upper);
        digits.emplace_back(length, length % 2 == 0 ? 'f' : 'F');
    }
    std::vector<std::string> texts;
    for (const char* lead : leads) {
        for (const char* sign : signs) {
            for (const char* prefix : prefixes) {
                for (const std::string& d : digits) {
                    for (const char* tail : tails) {
                        texts.push_back(std::string(lead) + sign + prefix + d + tail);
                    }
                }
            }
        }
    }
    return texts;
}

TEST(AgreesWithTheCLibrary, OnGeneratedArguments)
{
    const std::vector<std::string> texts = generated_arguments();
    std::size_t differences = 0;
    for (const second_reading& second : second_readings()) {
        for (const std::string& text : texts) {
            std::size_t our_used = 0;
            std::size_t their_used = 0;
            const std::uint32_t ours = read_hexval(text.c_str(), our_used);
            const std::uint32_t theirs = second.read(text.c_str(), &their_used);
            if (ours != theirs || our_used != their_used) {
                ADD_FAILURE() << shown(text) << ": read_hexval " << ours << " using " << our_used
                              << ", " << second.name << " " << theirs << " using " << their_used;
                ASSERT_LT(++differences, 20U) << "and more";
            }
        }
    }
}

}  // namespace
