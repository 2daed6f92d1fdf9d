// SPDX-License-Identifier: MIT
// How a word splits into its fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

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

constexpr std::array<bit_field, 2> halves_named(std::string_view low, std::string_view high)
{
    return {{{0, 16, low}, {16, 16, high}}};
}

// The record check and the table check, tried on lists that break them: two
// fields swapped, a field without its member, and a table one text short.
constexpr std::array<bit_field, 2> swapped{ctlword::layout::all[1], ctlword::layout::all[0]};
static_assert(ctlword::layout::record_follows_layout(std::array<bit_field, 2>{
    ctlword::layout::all[0], ctlword::layout::all[1]}));
static_assert(!ctlword::layout::record_follows_layout(swapped));
static_assert(!ctlword::layout::record_follows_layout(std::array<bit_field, 1>{{{0, 4, "none"}}}));
constexpr std::array<std::string_view, 16> sixteen{};
constexpr std::array<std::string_view, 15> one_short{};
static_assert(ctlword::tables_fit_fields(std::array<bit_field, 1>{
    {{0, 4, "f", nullptr, "", 0, sixteen}}}));
static_assert(!ctlword::tables_fit_fields(std::array<bit_field, 1>{
    {{0, 4, "f", nullptr, "", 0, one_short}}}));

// The names check: a name must be a lowercase C identifier, and only one
// field may have it.
static_assert(ctlword::layout::names_sound(std::array<bit_field, 2>{
    {{0, 16, "xy_blit2"}, {16, 16, "_b"}}}));
static_assert(!ctlword::layout::names_sound(halves_named("low", "low")));
static_assert(!ctlword::layout::names_sound(halves_named("low", "High")));
static_assert(!ctlword::layout::names_sound(halves_named("low", "2d")));
static_assert(!ctlword::layout::names_sound(halves_named("low", "")));
static_assert(!ctlword::layout::names_sound(halves_named("low", "hi-gh")));

static_assert(ctlword::reserved_values_fit(std::array<bit_field, 1>{
    {{0, 3, "f", nullptr, "", ctlword::detail::values_mask(0, 7)}}}));
static_assert(!ctlword::reserved_values_fit(std::array<bit_field, 1>{
    {{0, 3, "f", nullptr, "", ctlword::detail::values_mask(8)}}}));

// The checks of the values' lines, on lines that must pass and lines that
// must not: a value outside its field, a reserved or an others line where
// the field cannot have one, a name that is no lowercase identifier, a
// reserved value with a name, a value or a name given twice, a text that
// is not printable ASCII, and values out of order or missing.
using ctlword::value_record;
using kinds = value_record::kinds;
constexpr value_record off{"f", 0, "off", "off"};
constexpr value_record on{"f", 1, "on", "on"};
constexpr value_record on_bits[] = {off, on};
constexpr bit_field one_bit{0, 1, "f", nullptr, "", 0, ctlword::two_way{}, "", "", {on_bits, 2}};
constexpr value_record wide_lines[] = {off, {"f", 1, "", "any other", kinds::others}};
constexpr bit_field wide_field{
    0, 4, "f", nullptr, "", 0, ctlword::two_way{}, "", "", {wide_lines, 2}};
constexpr std::array<std::string_view, 4> four{};
constexpr value_record table_lines[] = {{"t", 0, "zero", "0"},
                                        {"t", 1, "", "reserved", kinds::reserved},
                                        {"t", 2, "two", "2"},
                                        {"t", 3, "three", "3"}};
constexpr bit_field table{0, 2, "t", nullptr, "", 2, four, "", "", {table_lines, 4}};
static_assert(ctlword::value_fits(one_bit, on) && ctlword::value_fits(wide_field, wide_lines[1]) &&
              ctlword::value_fits(table, table_lines[1]) &&
              ctlword::value_fits(table, {"t", 3, "three", "3"}));
static_assert(!ctlword::value_fits(table, {"t", 4, "four", "4"}));
static_assert(!ctlword::value_fits(one_bit, {"f", 2, "two", "2"}));
static_assert(!ctlword::value_fits(one_bit, {"f", 1, "", "on", kinds::reserved}));
static_assert(!ctlword::value_fits(one_bit, {"f", 1, "", "on", kinds::others}));
static_assert(!ctlword::value_fits(wide_field, on));
static_assert(!ctlword::value_fits(wide_field, {"f", 0, "", "off", kinds::others}));
static_assert(!ctlword::value_fits(table, {"t", 1, "", "any", kinds::others}));
static_assert(ctlword::value_name_sound(on) && ctlword::value_name_sound({"f", 1, "x_2", "x"}) &&
              ctlword::value_name_sound(table_lines[1]));
static_assert(!ctlword::value_name_sound({"f", 1, "On", "on"}));
static_assert(!ctlword::value_name_sound({"f", 1, "2d", "on"}));
static_assert(!ctlword::value_name_sound({"f", 1, "", "on"}));
static_assert(!ctlword::value_name_sound({"f", 1, "o-n", "on"}));
static_assert(!ctlword::value_name_sound({"t", 1, "spare", "reserved", kinds::reserved}));
static_assert(ctlword::value_once(table, table_lines[0]) &&
              ctlword::value_once(table, table_lines[1]));
constexpr value_record same_name[] = {off, {"f", 1, "off", "on"}};
constexpr value_record same_value[] = {off, {"f", 0, "on", "on"}};
static_assert(!ctlword::value_once(
    {0, 1, "f", nullptr, "", 0, ctlword::two_way{}, "", "", {same_name, 2}}, same_name[1]));
static_assert(!ctlword::value_once(
    {0, 1, "f", nullptr, "", 0, ctlword::two_way{}, "", "", {same_value, 2}}, same_value[1]));
static_assert(ctlword::text_printable(R"t( ~ (D & S) \ "x")t"));
static_assert(!ctlword::text_printable(""));
static_assert(!ctlword::text_printable("tab\there"));
static_assert(!ctlword::text_printable("caf\xc3\xa9"));
static_assert(!ctlword::text_printable("del\x7f"));
static_assert(ctlword::values_in_order(one_bit) && ctlword::values_in_order(wide_field) &&
              ctlword::values_in_order(table));
constexpr value_record swapped_lines[] = {on, off};
static_assert(!ctlword::values_in_order(
    {0, 1, "f", nullptr, "", 0, ctlword::two_way{}, "", "", {swapped_lines, 2}}));
static_assert(
    !ctlword::values_in_order({0, 2, "t", nullptr, "", 2, four, "", "", {table_lines, 3}}));

// The split is usable at compile time.
static_assert(ctlword::split_control_word(ctlword::layout::atype.mask()).atype ==
              ctlword::layout::atype.max());

// The word 0 selects value 0 of every field; the word with every bit set
// selects the last value of every field.
TEST(Layout, CornerWords)
{
    const ctlword::control_word zero = ctlword::split_control_word(0);
    EXPECT_EQ(zero.word, 0U);
    const ctlword::control_word ones = ctlword::split_control_word(0xFFFFFFFF);
    EXPECT_EQ(ones.word, 0xFFFFFFFFU);
    for (const bit_field& f : ctlword::layout::all) {
        EXPECT_EQ(zero.*f.value, 0U) << f.name;
        EXPECT_EQ(ones.*f.value, f.max()) << f.name;
    }
}

// A reserved bit alone splits like 0, and beside other bits changes nothing.
void expect_changes_no_field(std::uint32_t bit)
{
    const ctlword::control_word alone = ctlword::split_control_word(bit);
    EXPECT_EQ(alone.word, bit);
    EXPECT_EQ(fields(alone), fields(ctlword::split_control_word(0)));
    EXPECT_EQ(fields(ctlword::split_control_word(0xFFFFFFFF & ~bit)),
              fields(ctlword::split_control_word(0xFFFFFFFF)));
    EXPECT_EQ(fields(ctlword::split_control_word(0x12345678 | bit)),
              fields(ctlword::split_control_word(0x12345678 & ~bit)));
}

// The reserved bits belong to no field. There are some to try.
TEST(Layout, ReservedBitsChangeNoField)
{
    ASSERT_NE(ctlword::layout::reserved, 0U);
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((ctlword::layout::reserved & bit) != 0) {
            SCOPED_TRACE(bit);
            expect_changes_no_field(bit);
        }
    }
}

// The record's values with field i at v and every other field 0.
std::array<std::uint32_t, ctlword::layout::all.size()> only(std::size_t i, std::uint32_t v)
{
    std::array<std::uint32_t, ctlword::layout::all.size()> out{};
    out[i] = v;
    return out;
}

// Field i sits at its own bits, to the bit: its bits alone give it its
// largest value and no other field a bit; its lowest bit alone gives it 1;
// the bits just above and just below it leave it at 0.
void expect_at_its_bits(std::size_t i)
{
    const bit_field& f = ctlword::layout::all[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(fields(ctlword::split_control_word(f.mask())), only(i, f.max()));
    EXPECT_EQ(fields(ctlword::split_control_word(1U << f.low)), only(i, 1));
    const std::uint32_t above = f.low + f.width < 32 ? 1U << (f.low + f.width) : 0;
    const std::uint32_t below = f.low > 0 ? 1U << (f.low - 1) : 0;
    EXPECT_EQ(f.of(f.mask() | above | below), f.max());
    EXPECT_EQ(f.of(above | below), 0U);
}

TEST(Layout, EachFieldAtItsBits)
{
    for (std::size_t i = 0; i < ctlword::layout::all.size(); ++i) {
        expect_at_its_bits(i);
    }
}

// Each field stops where the next begins: a field's bits and the next
// field's lowest bit give the one its largest value and the other 1.
TEST(Layout, EachFieldStopsWhereTheNextBegins)
{
    const auto& all = ctlword::layout::all;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const ctlword::control_word w =
            ctlword::split_control_word(all[i].mask() | std::uint32_t{1} << all[i + 1].low);
        EXPECT_EQ(w.*all[i].value, all[i].max()) << all[i].name;
        EXPECT_EQ(w.*all[i + 1].value, 1U) << all[i + 1].name;
    }
}

// A value is reserved exactly when the report names it as one, and each
// kind of field that can hold one holds some.
TEST(Layout, ReservedValuesAreThoseTheTextsCallReserved)
{
    const std::string_view reserved_texts[] = {"reserved", "reserved trap", "error! no such mode"};
    std::size_t reserved = 0;
    for (const bit_field& f : ctlword::layout::all) {
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            const std::string_view text = f.texts.of(v);
            const bool named_reserved =
                std::find(std::begin(reserved_texts), std::end(reserved_texts), text) !=
                std::end(reserved_texts);
            EXPECT_EQ(f.is_reserved(v), named_reserved)
                << f.name << " " << v << " \"" << text << '"';
            reserved += f.is_reserved(v) ? 1 : 0;
        }
    }
    EXPECT_GT(reserved, 0U);
}

// Putting a field into a word mirrors taking it out, at compile time too.
static_assert(ctlword::split_control_word(ctlword::layout::atype.put(ctlword::atype_blk) |
                                          ctlword::layout::bop.put(ctlword::bop_source))
                  .bop == ctlword::bop_source);
static_assert(
    ctlword::split_control_word(ctlword::layout::opacity.put(ctlword::layout::opacity.max()))
        .opacity == ctlword::layout::opacity.max());
static_assert(ctlword::layout::bitmod.try_put(ctlword::layout::bitmod.max() + 1) == std::nullopt);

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
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        SCOPED_TRACE(testing::Message() << "field at bit " << f.low);
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            expect_round_trip(f, v);
        }
    }
}

// Every field at its largest value, joined, is every bit but the reserved
// ones.
TEST(Put, AllFieldsFullAreEveryBitButTheReservedOnes)
{
    std::uint32_t word = 0;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        word |= f.put(f.max());
    }
    EXPECT_EQ(word, ~ctlword::layout::reserved);
}

// The compile-time form, with the field as its argument, is the same put.
static_assert((ctlword::put<ctlword::layout::atype, ctlword::atype_blk>() |
               ctlword::put<ctlword::layout::bop, ctlword::bop_source>()) ==
              (ctlword::layout::atype.put(ctlword::atype_blk) |
               ctlword::layout::bop.put(ctlword::bop_source)));
static_assert(ctlword::put<ctlword::layout::bgtransparent, 1>() ==
              1U << ctlword::layout::bgtransparent.low);

// At run time a value wider than its field is refused, never cut: try_put
// says it does not fit...
TEST(Put, TryPutRefusesAWiderValue)
{
    for (const ctlword::bit_field& f : ctlword::layout::all) {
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
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        expect_put_aborts(f);
    }
}

}  // namespace
