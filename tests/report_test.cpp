// SPDX-License-Identifier: MIT
// The report of one word, compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

class GoldenReport : public testing::TestWithParam<std::string> {};

TEST_P(GoldenReport, MatchesByteForByte)
{
    const auto word = static_cast<std::uint32_t>(std::stoul(GetParam(), nullptr, 16));
    EXPECT_EQ(report_of(word), golden(GetParam() + ".txt")) << golden_note(GetParam() + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Words, GoldenReport, testing::ValuesIn(golden_words()));

// The words whose every field holds the same value v (held to the field's
// width), for v from 0 to the largest value of the widest field: together
// they name every entry of every table and both texts of every two-way
// field.
TEST(Report, EveryTableEntry)
{
    std::uint32_t most = 0;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        most = std::max(most, f.max());
    }
    std::string all;
    for (std::uint32_t v = 0; v <= most; ++v) {
        std::uint32_t word = 0;
        for (const ctlword::bit_field& f : ctlword::layout::all) {
            word |= f.put(v & f.max());
        }
        all += report_of(word);
    }
    EXPECT_EQ(all, golden("every_field_alike.txt")) << golden_note("every_field_alike.txt");
}

// A record filled by hand may hold values too wide for their fields: each
// is read through its field, held to its width, as the engine would read
// those bits, and no lookup leaves its table (the sanitizer build checks
// the reads).
TEST(Report, HandFilledRecordIsHeldToTheFieldWidths)
{
    ctlword::control_word wide = ctlword::split_control_word(0);
    ctlword::control_word held = wide;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        // Every bit above the field set, so too wide for it; its own bits
        // those of the value the first warning is given for.
        wide.*f.value = ~f.max() | (ctlword::layout::warnings[0].is & f.max());
        held.*f.value = ctlword::layout::warnings[0].is & f.max();
    }
    const std::string report = std::string(format_report(wide).view());
    EXPECT_EQ(report, std::string(format_report(held).view()));
    // The warning's value, and the other field's is not the one it takes.
    EXPECT_NE(report.find(warning_line), std::string::npos);

    // One past opcode's largest value reads as opcode 0 to the engine; the
    // value line shows the word.
    ctlword::control_word past = ctlword::split_control_word(0);
    past.opcode = ctlword::layout::opcode.max() + 2;
    EXPECT_EQ(std::string(format_report(past).view()),
              report_of(ctlword::layout::opcode.put(1))
                  .replace(ctlword::layout::value_label.size(), 1, "0"));
}

// The value line reads the word as a signed 32-bit integer.
TEST(Report, ValueLineIsSigned)
{
    const std::pair<std::uint32_t, std::string_view> cases[] = {
        {0, "0\n"},
        {0x40, "64\n"},
        {0x7FFFFFFF, "2147483647\n"},
        {0x80000000, "-2147483648\n"},
        {0xFFFFFFFE, "-2\n"},
        {0xFFFFFFFF, "-1\n"},
    };
    for (const auto& [word, number] : cases) {
        const std::string report = report_of(word);
        const std::string line = std::string(ctlword::layout::value_label) + std::string(number);
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), line);
    }
}

// A reserved bit alone changes only the value line: the rest is the report
// of 0.
TEST(Report, ReservedBitAloneIsTheReportOfZero)
{
    const std::string zero = golden("0.txt");
    ASSERT_NE(ctlword::layout::reserved, 0U);
    for (unsigned bit = 0; bit < 32; ++bit) {
        const std::uint32_t word = std::uint32_t{1} << bit;
        if ((ctlword::layout::reserved & word) != 0) {
            const std::string expect = std::string(ctlword::layout::value_label) +
                                       std::to_string(static_cast<std::int32_t>(word)) +
                                       zero.substr(zero.find('\n'));
            EXPECT_EQ(report_of(word), expect) << "bit " << bit << "; " << golden_note("0.txt");
        }
    }
}

// A warning stands exactly where its rule of the table holds: its field at
// its value and the other field not at the other's, right before the line
// of the field it names, which still gives the word's own value; every
// other line as it is without the warning. Each pair of the two fields'
// values, on an otherwise busy word.
void expect_warning_as_due(const ctlword::warning& rule, std::uint32_t value, std::uint32_t other)
{
    namespace layout = ctlword::layout;
    SCOPED_TRACE(testing::Message()
                 << rule.when.name << " " << value << ", " << rule.other.name << " " << other);
    const std::uint32_t busy = 0xAAAAAAAAU & ~(rule.when.mask() | rule.other.mask());
    const std::uint32_t word = busy | rule.when.put(value) | rule.other.put(other);
    const std::vector<std::string> lines = lines_of(report_of(word));
    const bool warned = value == rule.is && other != rule.is_not;
    const std::size_t before_at = 1 + rule.before;
    ASSERT_EQ(lines.size(), 1 + layout::all.size() + (warned ? 1 : 0));
    if (warned) {
        EXPECT_EQ(lines[before_at], rule.text);
    }
    const ctlword::bit_field& named = layout::all[rule.before];
    const std::string own = std::string(named.label) + std::string(named.texts.of(named.of(word))) +
                            std::string(named.suffix);
    EXPECT_EQ(lines[before_at + (warned ? 1 : 0)], own);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(rule.text)), warned ? 1 : 0);
}

// Every pair of values of each warning's two fields.
TEST(Report, WarningExactlyWhereItsRuleHolds)
{
    for (const ctlword::warning& rule : ctlword::layout::warnings) {
        for (std::uint32_t value = 0; value <= rule.when.max(); ++value) {
            for (std::uint32_t other = 0; other <= rule.other.max(); ++other) {
                expect_warning_as_due(rule, value, other);
            }
        }
    }
}

}  // namespace

namespace {

// The word whose every field holds the value with its longest text.
std::uint32_t longest_texts_word()
{
    std::uint32_t word = 0;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        std::uint32_t longest = 0;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            longest = f.texts.of(v).size() > f.texts.of(longest).size() ? v : longest;
        }
        word |= f.put(longest);
    }
    return word;
}

// The report's room is every line at its longest at once: a word with every
// field at its longest text fills it but for the value line's digits it
// lacks and the lines of the warnings it does not give.
TEST(Report, RoomIsTheLongestLinesTogether)
{
    const std::uint32_t word = longest_texts_word();
    const std::string report = report_of(word);
    const std::size_t digits = report.find('\n') - line_text::value.size();
    std::size_t unused = line_text::longest_value.size() - digits;
    for (const ctlword::warning& rule : ctlword::layout::warnings) {
        unused += rule.fires(ctlword::split_control_word(word)) ? 0 : rule.text.size() + 1;
    }
    EXPECT_EQ(report_capacity, report.size() + unused) << std::hex << word;
}

}  // namespace
