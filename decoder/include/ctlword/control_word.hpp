// SPDX-License-Identifier: MIT
// The drawing-control word: where each field lies, how a word splits into
// them and is put together from them, and the texts that name every value
// of every field, all made from the one table in fields.def. Constant data
// and constexpr code only: no I/O, no heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace ctlword {

// One decoded word: the word itself, then each field's value, in the order
// of fields.def, which is that of layout::all.
struct control_word {
    std::uint32_t word;
#define CTLWORD_FIELD(field, low, width, about, label, suffix) std::uint32_t field;
#include "fields.def"
};

// A table of texts whose size is the number of texts given, so that the
// checks below catch a missing or extra entry.
template <typename... Texts>
[[nodiscard]] constexpr auto names(Texts... texts) noexcept
{
    return std::array<std::string_view, sizeof...(Texts)>{texts...};
}

// The fields the report names by a yes-or-no test.
struct two_way {
    std::string_view set;
    std::string_view clear;

    [[nodiscard]] constexpr std::string_view of(bool on) const noexcept { return on ? set : clear; }
};

// F_names for each field named by a table (opcode_names, ...), F_texts for
// each two-way one (xyblit_texts, ...).
#define CTLWORD_NAMED(field, low, width, about, label, suffix, reserved, texts)                    \
    inline constexpr auto field##_names = names texts;
#define CTLWORD_TWO_WAY(field, low, width, about, label, suffix, set, clear)                       \
    inline constexpr two_way field##_texts{set, clear};
#include "fields.def"

// The texts that name one field's values: a name table with one text for
// each value, or a two-way pair chosen by whether the value is non-zero.
struct field_texts {
    const std::string_view* names = nullptr;
    std::size_t count = 0;
    two_way yes_no{};

    template <std::size_t N>
    constexpr field_texts(const std::array<std::string_view, N>& table) noexcept  // NOLINT
        : names(table.data()), count(N)
    {
    }
    constexpr field_texts(two_way texts) noexcept : yes_no(texts) {}  // NOLINT

    [[nodiscard]] constexpr bool is_table() const noexcept { return count != 0; }
    // The text of a value below the field's number of values.
    [[nodiscard]] constexpr std::string_view of(std::uint32_t v) const noexcept
    {
        return is_table() ? names[v] : yes_no.of(v != 0);
    }
};

// A value's short name, as fields.def gives it.
struct value_name {
    std::string_view field;
    std::uint32_t value;
    std::string_view name;
};

namespace detail {
// Every named value of every field, field after field.
inline constexpr value_name all_value_names[] = {
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_VALUE(field, value, name) {#field, value, #name},
#include "fields.def"
};

// Where a field's named values are in all_value_names: its entries stand
// together, after its own in fields.def.
struct value_names {
    const value_name* first = nullptr;
    std::size_t count = 0;
};

// (By place, not by pointer: a constant expression may not compare a
// pointer with null under gcc's undefined-behaviour sanitizer.)
constexpr value_names value_names_of(std::string_view field) noexcept
{
    std::size_t first = 0;
    std::size_t count = 0;
    for (std::size_t k = 0; k < std::size(all_value_names); ++k) {
        if (all_value_names[k].field == field) {
            first = count == 0 ? k : first;
            ++count;
        }
    }
    return {count == 0 ? nullptr : all_value_names + first, count};
}

// Not constexpr on purpose: put reaches it only for a value wider than its
// field, so such a put in a constant expression does not compile (the
// compiler's message names this function), and at run time it stops the
// program rather than hand back a legal word that was never asked for.
[[noreturn]] inline void value_wider_than_field() noexcept
{
    std::abort();
}
}  // namespace detail

// One field of the word, as fields.def describes it: its lowest bit, its
// width, its name as the report prints it, the member of control_word that
// holds its value, what it selects, its reserved values, the texts that
// name its values, and the label and suffix around that text in its report
// line. It is the one record of the field that every reader of the table
// iterates. The mask, the extraction, the insertion and the number of
// values all derive from these.
//
// put(value) moves a value to the field's bits, to be joined with | into a
// word. A value wider than the field is refused, never cut to fit: in a
// constant expression it does not compile, and at run time the program
// aborts. For a value known at compile time, ctlword::put<field, value>()
// says so in a static_assert; for one that comes from outside the program,
// try_put gives std::nullopt when it does not fit.
struct bit_field {
    unsigned low;
    unsigned width;
    std::string_view name;
    // A pointer to the member of control_word that holds the field's value
    // (w.*f.value), not a value itself.
    std::uint32_t control_word::*value = nullptr;
    // What the field selects, in a few words.
    std::string_view about{};
    // Bit v set when value v is reserved: the engine gives it no meaning.
    std::uint32_t reserved_values = 0;
    // The texts of its values, and what stands before and after the text in
    // the field's report line.
    field_texts texts = two_way{};
    std::string_view label{};
    std::string_view suffix{};
    // Its named values, each a value and its short name.
    detail::value_names names{};

    [[nodiscard]] constexpr std::uint32_t max() const noexcept
    {
        return (std::uint32_t{1} << width) - 1U;
    }
    [[nodiscard]] constexpr std::uint32_t mask() const noexcept { return max() << low; }
    [[nodiscard]] constexpr std::size_t values() const noexcept { return std::size_t{max()} + 1U; }
    [[nodiscard]] constexpr bool fits(std::uint32_t v) const noexcept { return v <= max(); }
    [[nodiscard]] constexpr bool is_reserved(std::uint32_t v) const noexcept
    {
        return v < 32 && ((reserved_values >> v) & 1U) != 0;
    }
    // The short name of value v, or "" for a value without one.
    [[nodiscard]] constexpr std::string_view name_of(std::uint32_t v) const noexcept
    {
        for (std::size_t k = 0; k < names.count; ++k) {
            if (names.first[k].value == v) {
                return names.first[k].name;
            }
        }
        return {};
    }
    [[nodiscard]] constexpr std::uint32_t of(std::uint32_t word) const noexcept
    {
        return (word >> low) & max();
    }
    // The field's value in a record, held to the field's width: a record
    // filled by hand with a value too wide reads as the bits the engine
    // would see, so a table lookup never leaves its table.
    [[nodiscard]] constexpr std::uint32_t of(const control_word& w) const noexcept
    {
        return (w.*value) & max();
    }
    [[nodiscard]] constexpr std::uint32_t put(std::uint32_t v) const noexcept
    {
        if (!fits(v)) {
            detail::value_wider_than_field();
        }
        return v << low;
    }
    [[nodiscard]] constexpr std::optional<std::uint32_t> try_put(std::uint32_t v) const noexcept
    {
        if (!fits(v)) {
            return std::nullopt;
        }
        return v << low;
    }
};

// A value known at compile time, put into its field; one too wide for the
// field stops the build with the message below.
template <const bit_field& F, std::uint32_t V>
[[nodiscard]] constexpr std::uint32_t put() noexcept
{
    static_assert(V <= F.max(), "value wider than its field");
    return V << F.low;
}

namespace detail {
// The mask of a list of values, bit v for value v.
template <typename... Values>
constexpr std::uint32_t values_mask(Values... values) noexcept
{
    return (std::uint32_t{0} | ... | (std::uint32_t{1} << values));
}
}  // namespace detail

namespace layout {
#define CTLWORD_NAMED(field, low, width, about, label, suffix, reserved, texts)                    \
    inline constexpr bit_field field{low,           width,                                         \
                                     #field,        &control_word::field,                          \
                                     about,         detail::values_mask reserved,                  \
                                     field##_names, label,                                         \
                                     suffix,        detail::value_names_of(#field)};
#define CTLWORD_TWO_WAY(field, low, width, about, label, suffix, set, clear)                       \
    inline constexpr bit_field field{                                                              \
        low,           width, #field, &control_word::field,          about, 0,                     \
        field##_texts, label, suffix, detail::value_names_of(#field)};
#include "fields.def"

// Every field, lowest bit first: the order of the record and of the report.
inline constexpr std::array all{
#define CTLWORD_FIELD(field, low, width, about, label, suffix) field,
#include "fields.def"
};

// The bits that no field covers: a word's reserved bits change no field and
// no line of the report but the first.
inline constexpr std::uint32_t reserved = [] {
    std::uint32_t covered = 0;
    for (const bit_field& f : all) {
        covered |= f.mask();
    }
    return ~covered;
}();

// True when the fields, lowest first, each have a width, end by bit 31, do
// not overlap, and together cover exactly the bits that are not reserved.
template <std::size_t N>
[[nodiscard]] constexpr bool fields_fit(const std::array<bit_field, N>& fields,
                                        std::uint32_t reserved_bits) noexcept
{
    std::uint32_t covered = 0;
    unsigned next = 0;
    for (const bit_field& f : fields) {
        if (f.width == 0 || f.low < next || f.low + f.width > 32 || (covered & f.mask()) != 0) {
            return false;
        }
        covered |= f.mask();
        next = f.low + f.width;
    }
    return covered == ~reserved_bits;
}
static_assert(fields_fit(all, reserved),
              "fields must be in order, must not overlap and must cover every bit but the "
              "reserved ones");

namespace detail {
// A record whose member k holds k, filled in the order its members are
// declared: the word is member 0.
template <std::size_t... K>
constexpr control_word numbered(std::index_sequence<K...> /*members*/) noexcept
{
    return control_word{static_cast<std::uint32_t>(K)...};
}
}  // namespace detail

// True when field i of the list is held in member i + 1 of the record (the
// word itself comes first) and no two fields share a member.
template <std::size_t N>
[[nodiscard]] constexpr bool record_follows_layout(const std::array<bit_field, N>& fields) noexcept
{
    constexpr control_word numbered = detail::numbered(std::make_index_sequence<1 + all.size()>{});
    std::uint32_t member = 1;
    for (const bit_field& f : fields) {
        if (f.value == nullptr || numbered.*f.value != member) {
            return false;
        }
        ++member;
    }
    return true;
}
static_assert(sizeof(control_word) == sizeof(std::uint32_t) * (1 + all.size()),
              "control_word holds the word and one value for each field of layout::all");
static_assert(record_follows_layout(all),
              "each field of layout::all names its own member of control_word, in order");

// A field's name is a member, a C macro and a Python attribute: a
// lowercase C identifier.
[[nodiscard]] constexpr bool is_lowercase_identifier(std::string_view name) noexcept
{
    std::size_t other = 0;
    for (const char c : name) {
        other += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ? 0 : 1;
    }
    return other == 0 && !name.empty() && !(name[0] >= '0' && name[0] <= '9');
}

// True when each field's name is a lowercase C identifier that no other
// field has.
template <std::size_t N>
[[nodiscard]] constexpr bool names_sound(const std::array<bit_field, N>& fields) noexcept
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!is_lowercase_identifier(fields[i].name)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (fields[j].name == fields[i].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(names_sound(all),
              "a field's name must be a lowercase C identifier (a to z, 0 to 9 and _, not "
              "starting with a digit) that no other field has");

// Where a field stands in layout::all, found by its name.
[[nodiscard]] constexpr std::size_t index_of(const bit_field& f) noexcept
{
    std::size_t i = 0;
    while (i < all.size() && all[i].name != f.name) {
        ++i;
    }
    return i;
}
}  // namespace layout

namespace detail {
// Each field's extraction is expanded at compile time, one field at a time,
// so that a split at run time is the shifts and masks alone: it reads no
// table of fields.
template <std::size_t I>
constexpr void split_field(control_word& w, std::uint32_t word) noexcept
{
    constexpr bit_field f = layout::all[I];
    w.*f.value = f.of(word);
}

template <std::size_t... I>
constexpr control_word split(std::uint32_t word, std::index_sequence<I...> /*fields*/) noexcept
{
    control_word w{};
    w.word = word;
    (split_field<I>(w, word), ...);
    return w;
}
}  // namespace detail

[[nodiscard]] constexpr control_word split_control_word(std::uint32_t word) noexcept
{
    return detail::split(word, std::make_index_sequence<layout::all.size()>{});
}

// A constant for each named value, FIELD_NAME: opcode_bitblt, atype_blk,
// bop_source, ... Two have a meaning of their own: a block write is only
// sound when the boolean operation is the source alone.
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_VALUE(field, value, name) inline constexpr std::uint32_t field##_##name = value;
#include "fields.def"
static_assert(bop_names[bop_source] == "S");
static_assert(atype_names[atype_blk].substr(0, 3) == "blk");

// The one inconsistent combination the report warns of: a block write with
// any boolean operation but the source alone. The warning is a line of its
// own right before bop's line, which still names the word's own operation.
[[nodiscard]] constexpr bool warns(const control_word& w) noexcept
{
    return layout::atype.of(w) == atype_blk && layout::bop.of(w) != bop_source;
}
namespace layout {
// The field whose report line the warning stands before, as its place in all.
inline constexpr std::size_t warned_before = index_of(bop);
}  // namespace layout

// True when each name table has exactly one text for every value of its
// field.
template <std::size_t N>
[[nodiscard]] constexpr bool tables_fit_fields(const std::array<bit_field, N>& fields) noexcept
{
    std::size_t wrong = 0;
    for (const bit_field& f : fields) {
        wrong += f.texts.is_table() && f.texts.count != f.values() ? 1 : 0;
    }
    return wrong == 0;
}
static_assert(tables_fit_fields(layout::all),
              "a name table must have one text for each value of its field");

// True when every reserved value is a value of its field.
template <std::size_t N>
[[nodiscard]] constexpr bool reserved_values_fit(const std::array<bit_field, N>& fields) noexcept
{
    std::uint32_t outside = 0;
    for (const bit_field& f : fields) {
        const std::uint32_t values = f.values() >= 32 ? ~0U : (1U << f.values()) - 1U;
        outside |= f.reserved_values & ~values;
    }
    return outside == 0;
}
static_assert(reserved_values_fit(layout::all), "a reserved value must be a value of its field");

namespace detail {
// How many of a field's named values are not sound: outside the field,
// not a lowercase C identifier, or sharing a value or a name with another.
constexpr std::size_t unsound_names(const bit_field& f) noexcept
{
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < f.names.count; ++k) {
        const value_name& v = f.names.first[k];
        wrong +=
            v.field == f.name && f.fits(v.value) && layout::is_lowercase_identifier(v.name) ? 0 : 1;
        for (std::size_t j = 0; j < k; ++j) {
            wrong += f.names.first[j].value == v.value || f.names.first[j].name == v.name ? 1 : 0;
        }
    }
    return wrong;
}

// How many of a field's values have a name where they should not, or none
// where they should.
constexpr std::size_t misnamed_values(const bit_field& f) noexcept
{
    std::size_t wrong = 0;
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        const bool want =
            f.texts.is_table() ? !f.is_reserved(v) : v == 0 || (v == 1 && f.width == 1);
        wrong += f.name_of(v).empty() == want ? 1 : 0;
    }
    return wrong;
}
}  // namespace detail

// True when every field's named values are values of it, each named once
// by a lowercase C identifier that no other value of it has, its entries
// together; and when a field named by a table names exactly its values that
// are not reserved, and a two-way field its 0 and, with one bit, its 1.
template <std::size_t N>
[[nodiscard]] constexpr bool value_names_fit(const std::array<bit_field, N>& fields) noexcept
{
    std::size_t wrong = 0;
    std::size_t named = 0;
    for (const bit_field& f : fields) {
        named += f.names.count;
        wrong += detail::unsound_names(f) + detail::misnamed_values(f);
    }
    return wrong == 0 && named == std::size(detail::all_value_names);
}
static_assert(value_names_fit(layout::all),
              "each value of a field named by a table but the reserved ones, and each state of a "
              "one-bit field (0 of a wider two-way one), needs one name: a lowercase C identifier, "
              "no other value's, given right after its field");

}  // namespace ctlword
