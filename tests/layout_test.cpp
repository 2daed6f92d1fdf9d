// SPDX-License-Identifier: MIT
// How a word splits into its fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include <ctlword/control_word.hpp>

namespace {

using ctlword::bit_field;
using ctlword::layout::fields_fit;

// The record's field values, in the layout's order.
std::array<std::uint32_t, ctlword::layout::all.size()> fields(const ctlword::control_word& w)
{
    std::array<std::uint32_t, ctlword::layout::all.size()> held{};
    for (std::size_t i = 0; i < held.size(); ++i) {
        held[i] = w.*ctlword::layout::all[i].value;
    }
    return held;
}

std::array<std::uint32_t, ctlword::layout::all.size()>
values(std::initializer_list<std::uint32_t> v)
{
    std::array<std::uint32_t, ctlword::layout::all.size()> out{};
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// The layout check itself, on layouts that must pass and layouts that must
// not: a whole 32-bit word, one ending exactly at bit 31, and each way of
// getting it wrong.
constexpr std::array<bit_field, 2> halves{{{0, 16, "low"}, {16, 16, "high"}}};
static_assert(fields_fit(halves, 0));
static_assert(fields_fit(std::array<bit_field, 2>{{{0, 28, "low"}, {28, 4, "top"}}}, 0));
static_assert(fields_fit(std::array<bit_field, 2>{{{0, 15, "low"}, {16, 16, "high"}}}, 1U << 15));
// An overlap, a gap, a reserved bit covered, a field past bit 31, a field
// with no bits, and fields out of order.
static_assert(!fields_fit(std::array<bit_field, 2>{{{0, 17, "low"}, {16, 16, "high"}}}, 0));
static_assert(!fields_fit(std::array<bit_field, 2>{{{0, 15, "low"}, {16, 16, "high"}}}, 0));
static_assert(!fields_fit(halves, 1U << 15));
static_assert(!fields_fit(std::array<bit_field, 2>{{{0, 16, "low"}, {16, 17, "high"}}}, 0));
static_assert(
    !fields_fit(std::array<bit_field, 3>{{{0, 16, "low"}, {16, 0, "none"}, {16, 16, "high"}}}, 0));
static_assert(!fields_fit(std::array<bit_field, 2>{{{16, 16, "high"}, {0, 16, "low"}}}, 0));

// The split is usable at compile time.
static_assert(ctlword::split_control_word(0xF0).atype == 7);
static_assert(ctlword::split_control_word(0xF0).xyblit == 1);

// The word 0 selects value 0 of every field; the word with every bit set
// selects the last value of every field.
TEST(Layout, CornerWords)
{
    const ctlword::control_word zero = ctlword::split_control_word(0);
    EXPECT_EQ(zero.word, 0U);
    EXPECT_EQ(fields(zero), values({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const ctlword::control_word ones = ctlword::split_control_word(0xFFFFFFFF);
    EXPECT_EQ(ones.word, 0xFFFFFFFFU);
    EXPECT_EQ(fields(ones), values({15, 7, 1, 7, 1, 1, 1, 1, 15, 15, 15, 1, 1}));
}

// Bits 15, 24 and 31 belong to no field: alone they split like 0, and beside
// other bits they change nothing.
TEST(Layout, ReservedBitsChangeNoField)
{
    for (const std::uint32_t bit : {1U << 15, 1U << 24, 1U << 31}) {
        SCOPED_TRACE(bit);
        const ctlword::control_word alone = ctlword::split_control_word(bit);
        EXPECT_EQ(alone.word, bit);
        EXPECT_EQ(fields(alone), fields(ctlword::split_control_word(0)));
        EXPECT_EQ(fields(ctlword::split_control_word(0xFFFFFFFF & ~bit)),
                  fields(ctlword::split_control_word(0xFFFFFFFF)));
        EXPECT_EQ(fields(ctlword::split_control_word(0x12345678 | bit)),
                  fields(ctlword::split_control_word(0x12345678 & ~bit)));
    }
}

// Each field sits at its own bits: one field's bits set alone show in that
// field only, and at its full value.
TEST(Layout, EachFieldAtItsBits)
{
    struct single {
        std::uint32_t word;
        ctlword::control_word expect;
    };
    const single cases[] = {
        {0x0000000F, {0x0000000F, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00000070, {0x00000070, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00000080, {0x00000080, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00000700, {0x00000700, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00000800, {0x00000800, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x00001000, {0x00001000, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {0x00002000, {0x00002000, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {0x00004000, {0x00004000, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {0x000F0000, {0x000F0000, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0}},
        {0x00F00000, {0x00F00000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}},
        {0x1E000000, {0x1E000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0}},
        {0x20000000, {0x20000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {0x40000000, {0x40000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // atype stops at bit 6: bit 7 is xyblit.
        {0x000000F0, {0x000000F0, 0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Low bit of each multi-bit field, to catch an off-by-one shift.
        {0x02110111, {0x02110111, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0}},
    };
    for (const single& c : cases) {
        SCOPED_TRACE(c.word);
        const ctlword::control_word w = ctlword::split_control_word(c.word);
        EXPECT_EQ(w.word, c.expect.word);
        EXPECT_EQ(fields(w), fields(c.expect));
    }
}

// Putting a field into a word mirrors taking it out, at compile time too.
static_assert((ctlword::layout::atype.put(4) | ctlword::layout::bop.put(12)) == 0xC0040);
static_assert(ctlword::split_control_word(ctlword::layout::opacity.put(15)).opacity == 15);
static_assert(ctlword::layout::bitmod.try_put(16) == std::nullopt);

void expect_round_trip(ctlword::bit_field f, std::uint32_t v)
{
    const std::uint32_t word = f.put(v);
    EXPECT_EQ(f.of(word), v);
    EXPECT_EQ(word & ~f.mask(), 0U);
    EXPECT_EQ(f.try_put(v), std::optional<std::uint32_t>{word});
}

// For every field and every one of its values, put then of gives the value
// back, put sets no bit outside the field, and try_put agrees.
TEST(Put, EveryValueOfEveryFieldRoundTrips)
{
    for (const ctlword::bit_field f : ctlword::layout::all) {
        SCOPED_TRACE(testing::Message() << "field at bit " << f.low);
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            expect_round_trip(f, v);
        }
    }
}

// Every field at its largest value, joined, is every bit but 15, 24 and 31.
TEST(Put, AllFieldsFullAreEveryBitButTheReservedOnes)
{
    std::uint32_t word = 0;
    for (const ctlword::bit_field f : ctlword::layout::all) {
        word |= f.put(f.max());
    }
    EXPECT_EQ(word, 0xFFFFFFFFU & ~((1U << 15) | (1U << 24) | (1U << 31)));
}

// The compile-time form, with the field as its argument.
static_assert((ctlword::put<ctlword::layout::atype, 4>() |
               ctlword::put<ctlword::layout::bop, 12>()) == 0xC0040);
static_assert(ctlword::put<ctlword::layout::bgtransparent, 1>() == 1U << 30);

// At run time a value wider than its field is refused, never cut: try_put
// says it does not fit...
TEST(Put, TryPutRefusesAWiderValue)
{
    for (const ctlword::bit_field f : ctlword::layout::all) {
        SCOPED_TRACE(testing::Message() << "field at bit " << f.low);
        for (const std::uint32_t v : {f.max() + 1, f.max() * 2 + 1, 0xFFFFFFFFU}) {
            volatile std::uint32_t wide = v;  // a value the compiler cannot see
            EXPECT_EQ(f.try_put(wide), std::nullopt);
        }
    }
}

// ...and put stops the program rather than give a word. (GoogleTest's death
// test macro alone is past clang-tidy's complexity threshold.)
void expect_put_aborts(ctlword::bit_field f)  // NOLINT(readability-function-cognitive-complexity)
{
    volatile std::uint32_t one_bit_too_many = f.max() + 1;  // a value the compiler cannot see
    EXPECT_DEATH(static_cast<void>(f.put(one_bit_too_many)), "") << "field at bit " << f.low;
}

TEST(Put, PutOfAWiderValueAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ctlword::bit_field f : ctlword::layout::all) {
        expect_put_aborts(f);
    }
}

}  // namespace
