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

// One value of a field, as its line in fields.def gives it, its members in
// the order of that line. (Constant data, so the padding that order costs
// is never paid at run time.)
struct value_record {  // NOLINT(clang-analyzer-optin.performance.Padding)
    enum class kinds : unsigned char {
        named,     // a value with a meaning, its name and its text
        reserved,  // a value the engine gives no meaning: its text, no name
        others,    // every value of a wider two-way field but 0: one text, no name
    };
    std::string_view field;
    // The value; every other value of a two-way field starts at 1.
    std::uint32_t value;
    std::string_view name;
    std::string_view text;
    kinds kind = kinds::named;

    [[nodiscard]] constexpr bool named() const noexcept { return kind == kinds::named; }
};

namespace detail {
// Every value of every field, field after field, in the order of fields.def.
inline constexpr value_record all_values[] = {
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_VALUE(field, value, name, text) {#field, value, #name, text},
#define CTLWORD_RESERVED(field, value, text)                                                       \
    {#field, value, "", text, value_record::kinds::reserved},
#define CTLWORD_OTHERS(field, text) {#field, 1, "", text, value_record::kinds::others},
#include "fields.def"
};

// A field's values in all_values: its lines stand together, right after
// its own entry in fields.def.
struct value_span {
    const value_record* first = nullptr;
    std::size_t count = 0;

    [[nodiscard]] constexpr const value_record* begin() const noexcept { return first; }
    [[nodiscard]] constexpr const value_record* end() const noexcept { return first + count; }
};

// The values that follow the first line of `field`, up to the first line
// of another field. (By place, not by pointer: a constant expression may
// not compare a pointer with null under gcc's undefined-behaviour
// sanitizer.)
constexpr value_span values_of(std::string_view field) noexcept
{
    std::size_t first = 0;
    while (first < std::size(all_values) && all_values[first].field != field) {
        ++first;
    }
    std::size_t count = 0;
    while (first + count < std::size(all_values) && all_values[first + count].field == field) {
        ++count;
    }
    return {count == 0 ? nullptr : all_values + first, count};
}

// How many lines of fields.def give a value of `field`, wherever they stand.
constexpr std::size_t lines_of(std::string_view field) noexcept
{
    std::size_t n = 0;
    for (const value_record& v : all_values) {
        n += v.field == field ? 1 : 0;
    }
    return n;
}

// A field's texts by value, as its name table: text k is that of its k-th
// line, which the checks below hold to be value k.
template <std::size_t N>
constexpr std::array<std::string_view, N> table_of(std::string_view field) noexcept
{
    std::array<std::string_view, N> texts{};
    const value_span values = values_of(field);
    for (std::size_t k = 0; k < N && k < values.count; ++k) {
        texts[k] = values.first[k].text;
    }
    return texts;
}

// The text of a two-way field's value 0 (clear) or of the rest (set).
constexpr two_way two_way_of(std::string_view field) noexcept
{
    two_way texts{};
    for (const value_record& v : values_of(field)) {
        (v.value == 0 ? texts.clear : texts.set) = v.text;
    }
    return texts;
}

// Bit v set when value v of the field is reserved.
constexpr std::uint32_t reserved_mask(std::string_view field) noexcept
{
    std::uint32_t mask = 0;
    for (const value_record& v : values_of(field)) {
        mask |= v.kind == value_record::kinds::reserved && v.value < 32
                    ? std::uint32_t{1} << v.value
                    : 0U;
    }
    return mask;
}
}  // namespace detail

// F_names for each field F named by a table, F_texts for each two-way one.
#define CTLWORD_NAMED(field, low, width, about, label, suffix)                                     \
    inline constexpr auto field##_names = detail::table_of<detail::lines_of(#field)>(#field);
#define CTLWORD_TWO_WAY(field, low, width, about, label, suffix)                                   \
    inline constexpr two_way field##_texts = detail::two_way_of(#field);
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

namespace detail {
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
// name its values, the label and suffix around that text in its report
// line, and its values as their lines give them. It is the one record of
// the field that every reader of the table iterates. The mask, the
// extraction, the insertion and the number of values all derive from these.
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
    // Its values' lines, each with its name (or that it has none) and text.
    detail::value_span lines{};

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
        for (const value_record& r : lines) {
            if (r.named() && r.value == v) {
                return r.name;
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
#define CTLWORD_BIT_FIELD_(field, low, width, about, label, suffix, texts)                         \
    inline constexpr bit_field field{                                                              \
        low,   width, #field, &control_word::field,     about, detail::reserved_mask(#field),      \
        texts, label, suffix, detail::values_of(#field)};
#define CTLWORD_NAMED(field, low, width, about, label, suffix)                                     \
    CTLWORD_BIT_FIELD_(field, low, width, about, label, suffix, field##_names)
#define CTLWORD_TWO_WAY(field, low, width, about, label, suffix)                                   \
    CTLWORD_BIT_FIELD_(field, low, width, about, label, suffix, field##_texts)
#include "fields.def"
#undef CTLWORD_BIT_FIELD_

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

namespace layout {
// The field of that name, or nullptr where no field has it.
[[nodiscard]] constexpr const bit_field* find(std::string_view name) noexcept
{
    for (const bit_field& f : all) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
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

// A constant for each named value of each field, F_NAME.
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_VALUE(field, value, name, text)                                                    \
    inline constexpr std::uint32_t field##_##name = value;
#include "fields.def"

// A combination of fields the report warns of: when `when` holds `is` and
// `other` does not hold `is_not`, the warning's text is a line of its own
// right before the report line of the field at `before` in layout::all.
struct warning {
    bit_field when;
    std::uint32_t is;
    bit_field other;
    std::uint32_t is_not;
    std::size_t before;
    std::string_view text;

    [[nodiscard]] constexpr bool fires(const control_word& w) const noexcept
    {
        return when.of(w) == is && other.of(w) != is_not;
    }
};

namespace layout {
namespace detail {
// One mark for each warning of fields.def, after one that stands for none.
inline constexpr char warning_marks[] = {
    '-',
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_WARNING(field, value, other, other_value, before, text) '-',
#include "fields.def"
};
}  // namespace detail

// Every warning of fields.def, in its order there.
inline constexpr std::size_t warning_count = std::size(detail::warning_marks) - 1;
inline constexpr std::array<warning, warning_count> warnings{{
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_WARNING(field, value, other, other_value, before, text)                            \
    {field, field##_##value, other, other##_##other_value, index_of(before), text},
#include "fields.def"
}};
}  // namespace layout

namespace layout {
// The label of the report's first line, which then gives the word as a
// signed 32-bit decimal number.
inline constexpr std::string_view value_label =
#define CTLWORD_FIELD(field, low, width, about, label, suffix)
#define CTLWORD_VALUE_LINE(label) label
#include "fields.def"
    ;
}  // namespace layout

// True when the report of the word warns.
[[nodiscard]] constexpr bool warns(const control_word& w) noexcept
{
    bool any = false;
    for (const warning& rule : layout::warnings) {
        any = any || rule.fires(w);
    }
    return any;
}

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

// The checks of one value's line, each true when it holds: for a field
// named by a table, a value of the field, and for a two-way one its 0 or,
// with one bit, its 1 (the others line stands for the rest of a wider one).
[[nodiscard]] constexpr bool value_fits(const bit_field& f, const value_record& v) noexcept
{
    using kinds = value_record::kinds;
    if (f.texts.is_table()) {
        return v.kind != kinds::others && f.fits(v.value);
    }
    return v.kind != kinds::reserved &&
           (v.value == 0 ? v.kind == kinds::named
                         : v.value == 1 && (v.kind == kinds::others) == (f.width > 1));
}
// A named value's name is a lowercase C identifier; the others have none.
[[nodiscard]] constexpr bool value_name_sound(const value_record& v) noexcept
{
    return v.named() ? layout::is_lowercase_identifier(v.name) : v.name.empty();
}
// No other line of the field gives the same value, or the same name.
[[nodiscard]] constexpr bool value_once(const bit_field& f, const value_record& v) noexcept
{
    std::size_t same_value = 0;
    std::size_t same_name = 0;
    for (const value_record& r : f.lines) {
        same_value += r.value == v.value ? 1 : 0;
        same_name += v.named() && r.named() && r.name == v.name ? 1 : 0;
    }
    return same_value == 1 && same_name == (v.named() ? 1U : 0U);
}
// Every byte of the text is printable ASCII, and there is at least one.
[[nodiscard]] constexpr bool text_printable(std::string_view text) noexcept
{
    std::size_t other = 0;
    for (const char c : text) {
        other += c >= ' ' && c <= '~' ? 0 : 1;
    }
    return other == 0 && !text.empty();
}

// True when a field's lines give its values once each, in order from 0:
// every value of a field named by a table, and 0 then the rest of a
// two-way one.
[[nodiscard]] constexpr bool values_in_order(const bit_field& f) noexcept
{
    const std::size_t want = f.texts.is_table() ? f.values() : 2;
    std::size_t wrong = f.lines.count == want ? 0 : 1;
    for (std::size_t k = 0; k < f.lines.count; ++k) {
        wrong += f.lines.first[k].value == k ? 0 : 1;
    }
    return wrong == 0;
}

// Each check, once for each field and once for each value's line, so that
// the compiler's message names what it refuses.
#define CTLWORD_FIELD(field, low, width, about, label, suffix)                                     \
    static_assert(detail::lines_of(#field) == layout::field.lines.count,                           \
                  "fields.def, " #field ": its values' lines must stand together, right after "    \
                  "the field");                                                                    \
    static_assert(values_in_order(layout::field),                                                  \
                  "fields.def, " #field ": its values must be given once each, in order from 0: "  \
                  "every value of a field named by a table; 0, then 1 or the others line, of a "   \
                  "two-way one");                                                                  \
    static_assert(tables_fit_fields(std::array<bit_field, 1>{layout::field}),                      \
                  "fields.def, " #field ": a name table needs one text for each value");
#define CTLWORD_VALUE_CHECKS_(field, value, name, text, kind)                                      \
    static_assert(value_fits(layout::field, value_record{#field, value, name, text, kind}),        \
                  "fields.def, " #field " " #value ": not a value this field can give a line");    \
    static_assert(value_name_sound(value_record{#field, value, name, text, kind}),                 \
                  "fields.def, " #field " " #value ": a value's name must be a lowercase C "       \
                  "identifier (a to z, 0 to 9 and _, not starting with a digit)");                 \
    static_assert(value_once(layout::field, value_record{#field, value, name, text, kind}),        \
                  "fields.def, " #field " " #value ": another line of this field gives the same "  \
                  "value or the same name");                                                       \
    static_assert(text_printable(text),                                                            \
                  "fields.def, " #field " " #value ": a text must be printable ASCII, and not "    \
                  "empty");
#define CTLWORD_VALUE(field, value, name, text)                                                    \
    CTLWORD_VALUE_CHECKS_(field, value, #name, text, value_record::kinds::named)
#define CTLWORD_RESERVED(field, value, text)                                                       \
    CTLWORD_VALUE_CHECKS_(field, value, "", text, value_record::kinds::reserved)
#define CTLWORD_OTHERS(field, text)                                                                \
    CTLWORD_VALUE_CHECKS_(field, 1, "", text, value_record::kinds::others)
#define CTLWORD_WARNING(field, value, other, other_value, before, text)                            \
    static_assert(layout::field.name != layout::other.name,                                        \
                  "fields.def, the warning on " #field " and " #other ": two fields, not one");    \
    static_assert(text_printable(text), "fields.def, the warning on " #field " and " #other        \
                                        ": its text must be printable ASCII, and not empty");
#define CTLWORD_VALUE_LINE(label)                                                                  \
    static_assert(text_printable(label),                                                           \
                  "fields.def, the report's first line: its label must be printable ASCII");
#include "fields.def"
#undef CTLWORD_VALUE_CHECKS_

static_assert(
    std::size(detail::all_values) ==
        [] {
            std::size_t n = 0;
            for (const bit_field& f : layout::all) {
                n += f.lines.count;
            }
            return n;
        }(),
    "fields.def: every value's line must follow an entry of its own field");
static_assert(reserved_values_fit(layout::all), "a reserved value must be a value of its field");

}  // namespace ctlword
