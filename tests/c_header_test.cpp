// SPDX-License-Identifier: MIT
// The C header against the C++ decoder: every field's constants, GET and
// PUT, and every text, as a C99 translation unit sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "c_probe.h"
#include "golden.hpp"
#include <ctlword/control_word.hpp>

namespace {

namespace layout = ctlword::layout;

void expect_constants(std::size_t i)
{
    const ctlword::bit_field& f = layout::all[i];
    EXPECT_EQ(c_fields[i].name, f.name);
    EXPECT_EQ(c_fields[i].shift, f.low) << f.name;
    EXPECT_EQ(c_fields[i].width, f.width) << f.name;
    EXPECT_EQ(c_fields[i].mask, f.mask()) << f.name;
    EXPECT_EQ(c_fields[i].reserved_values, f.reserved_values) << f.name;
}

TEST(CHeader, ConstantsAreTheLayouts)
{
    ASSERT_EQ(c_field_count, layout::all.size());
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        expect_constants(i);
    }
    EXPECT_EQ(c_reserved_mask, layout::reserved);
    EXPECT_EQ(c_atype_blk, ctlword::atype_blk);
    EXPECT_EQ(c_bop_source, ctlword::bop_source);
}

// GET of PUT gives the value back, PUT sets no bit outside the mask, and it
// is the C++ put's word.
void expect_round_trip(std::size_t i, std::uint32_t v)
{
    const c_field& c = c_fields[i];
    const std::uint32_t word = c.put(v);
    EXPECT_EQ(c.get(word), v) << c.name << " " << v;
    EXPECT_EQ(word & ~c.mask, 0U) << c.name << " " << v;
    EXPECT_EQ(word, layout::all[i].put(v)) << c.name << " " << v;
}

TEST(CHeader, PutThenGetEveryValue)
{
    ASSERT_EQ(c_field_count, layout::all.size());
    for (std::size_t i = 0; i < c_field_count; ++i) {
        for (std::uint32_t v = 0; v <= layout::all[i].max(); ++v) {
            expect_round_trip(i, v);
        }
    }
}

// A run-time value too wide for its field stops the program, as in C++.
TEST(CHeader, PutOfAWiderValueAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile std::uint32_t wide = (c_fields[0].mask >> c_fields[0].shift) + 1;
    EXPECT_DEATH(static_cast<void>(c_fields[0].put(wide)), "");
}

// GET agrees with split_control_word on every single-bit word, the golden
// words and 100,000 pseudo-random words.
TEST(CHeader, GetAgreesWithTheSplit)
{
    std::vector<std::uint32_t> words;
    for (unsigned bit = 0; bit < 32; ++bit) {
        words.push_back(1U << bit);
    }
    for (const std::string& word : golden_words()) {
        words.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    }
    std::mt19937 random(2026);  // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure can be had again
    for (int n = 0; n < 100000; ++n) {
        words.push_back(static_cast<std::uint32_t>(random()));
    }
    std::size_t differences = 0;
    for (const std::uint32_t word : words) {
        const ctlword::control_word w = ctlword::split_control_word(word);
        for (std::size_t i = 0; i < c_field_count; ++i) {
            if (c_fields[i].get(word) != w.*layout::all[i].value) {
                ADD_FAILURE() << c_fields[i].name << " of " << std::hex << word << ": C "
                              << c_fields[i].get(word) << ", C++ " << w.*layout::all[i].value;
                ASSERT_LT(++differences, 20U) << "and more";
            }
        }
    }
}

// Every text is the C++ table's text, byte for byte.
void expect_texts(std::size_t i)
{
    const c_field& c = c_fields[i];
    const ctlword::field_texts& texts = layout::all[i].texts;
    ASSERT_EQ(c.named != 0, texts.is_table()) << c.name;
    std::vector<std::string_view> want{texts.yes_no.clear, texts.yes_no.set};
    if (texts.is_table()) {
        want.assign(texts.names, texts.names + texts.count);
    }
    const std::vector<std::string_view> got(c.texts, c.texts + c.text_count);
    EXPECT_EQ(got, want) << c.name;
}

TEST(CHeader, TextsAreTheTables)
{
    ASSERT_EQ(c_field_count, layout::all.size());
    for (std::size_t i = 0; i < c_field_count; ++i) {
        expect_texts(i);
    }
}

}  // namespace
