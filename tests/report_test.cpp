// SPDX-License-Identifier: MIT
// The report of one word, compared whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golden.hpp"
#include "report.hpp"
#include <ctlword/control_word.hpp>

namespace {

std::string report_of(std::uint32_t word)
{
    return std::string(format_report(ctlword::split_control_word(word)).view());
}

// The report cut into its lines, each without its line feed; a last piece
// without a line feed would show as a line of its own.
std::vector<std::string> lines_of(const std::string& report)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(report.substr(start, end - start));
    }
    if (start != report.size()) {
        lines.push_back(report.substr(start));
    }
    return lines;
}

const std::string warning_line =
    "Error! Block (BLK) atype and non-source binary op chosen. Replace (S) bop will be used.";

struct golden_report {
    std::uint32_t word;
    const char* file;
};

void PrintTo(const golden_report& g, std::ostream* os)
{
    *os << g.file;
}

class GoldenReport : public testing::TestWithParam<golden_report> {};

TEST_P(GoldenReport, MatchesByteForByte)
{
    EXPECT_EQ(report_of(GetParam().word), golden(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Words, GoldenReport,
                         testing::Values(
                             // The worked example: block write with bop 0 gives the warning.
                             golden_report{0x40, "40.txt"},
                             // Entry 0 of every table, every two-way field clear.
                             golden_report{0, "0.txt"},
                             // The last entry of every table, every two-way field set, value -1.
                             golden_report{0xFFFFFFFF, "ffffffff.txt"},
                             // Block write with the source-only bop: no warning.
                             golden_report{0xC0040, "c0040.txt"},
                             // A longest report: every line at its longest
                             // text, the warning included (516 bytes).
                             golden_report{0xC0170845, "c0170845.txt"}));

// The sixteen words whose every field holds the same value v (cut to the
// field's width), for v from 0 to 15: together they name every entry of
// every table and both texts of every two-way field.
TEST(Report, EveryTableEntry)
{
    const std::uint32_t alike[] = {0x00000000, 0x62117991, 0x04220222, 0x66337BB3,
                                   0x08440444, 0x6A557DD5, 0x0C660666, 0x6E777FF7,
                                   0x10880008, 0x72997999, 0x14AA022A, 0x76BB7BBB,
                                   0x18CC044C, 0x7ADD7DDD, 0x1CEE066E, 0x7EFF7FFF};
    std::string all;
    for (const std::uint32_t word : alike) {
        all += report_of(word);
    }
    EXPECT_EQ(all, golden("every_field_alike.txt"));
}

// The value line reads the word as a signed 32-bit integer.
TEST(Report, ValueLineIsSigned)
{
    const std::pair<std::uint32_t, std::string_view> cases[] = {
        {0, "the val is : 0\n"},
        {0x40, "the val is : 64\n"},
        {0x7FFFFFFF, "the val is : 2147483647\n"},
        {0x80000000, "the val is : -2147483648\n"},
        {0xFFFFFFFE, "the val is : -2\n"},
        {0xFFFFFFFF, "the val is : -1\n"},
    };
    for (const auto& [word, line] : cases) {
        const std::string report = report_of(word);
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), line);
    }
}

// Bit 31 alone changes only the value line: the rest is the report of 0.
TEST(Report, TopBitAloneIsTheReportOfZero)
{
    const std::string zero = golden("0.txt");
    std::string expect = "the val is : -2147483648\n";
    expect += zero.substr(zero.find('\n') + 1);
    EXPECT_EQ(report_of(0x80000000), expect);
}

// The warning stands exactly when atype is block write and bop is not the
// source alone, right before the bop line, which still names the word's
// own bop. Every pair of atype and bop, over an otherwise busy word.
TEST(Report, WarningExactlyForBlockWriteWithoutSourceBop)
{
    for (std::uint32_t pair = 0; pair < 8 * 16; ++pair) {
        const std::uint32_t atype = pair / 16;
        const std::uint32_t bop = pair % 16;
        SCOPED_TRACE(testing::Message() << "atype " << atype << ", bop " << bop);
        const std::uint32_t word = 0xAAA0AA0AU | (atype << 4) | (bop << 16);
        const std::vector<std::string> lines = lines_of(report_of(word));
        const bool warned = atype == 4 && bop != 12;
        const std::string bop_line = "bop = " + std::string(ctlword::bop_names[bop]) +
                                     ", where ~ = bitwise complement, ^ = xor";
        ASSERT_EQ(lines.size(), warned ? 15U : 14U);
        EXPECT_EQ(lines[9], warned ? warning_line : bop_line);
        EXPECT_EQ(lines[warned ? 10 : 9], bop_line);
    }
}

}  // namespace
