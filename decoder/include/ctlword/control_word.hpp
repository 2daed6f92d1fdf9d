// SPDX-License-Identifier: MIT
// The drawing-control word: where each field lies, how a word splits into
// them and is put together from them, and the texts that name every value
// of every field. Constant data and constexpr code only: no I/O, no heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace ctlword {

// One decoded word: the word itself, then each field's value in the order of
// layout::all (the compiler holds the two together below).
struct control_word {
    std::uint32_t word;
    std::uint32_t opcode;
    std::uint32_t atype;
    std::uint32_t xyblit;
    std::uint32_t zmode;
    std::uint32_t solid;
    std::uint32_t arclear;
    std::uint32_t sgnclear;
    std::uint32_t shiftclear;
    std::uint32_t bop;
    std::uint32_t opacity;
    std::uint32_t bitmod;
    std::uint32_t pattern;
    std::uint32_t bgtransparent;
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

// One field of the word, described once: its lowest bit, its width, its
// name as the report prints it, and the member of control_word that holds
// its value. The mask, the extraction, the insertion and the number of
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
    std::uint32_t control_word::*value = nullptr;

    [[nodiscard]] constexpr std::uint32_t max() const noexcept
    {
        return (std::uint32_t{1} << width) - 1U;
    }
    [[nodiscard]] constexpr std::uint32_t mask() const noexcept { return max() << low; }
    [[nodiscard]] constexpr std::size_t values() const noexcept { return std::size_t{max()} + 1U; }
    [[nodiscard]] constexpr bool fits(std::uint32_t v) const noexcept { return v <= max(); }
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

namespace layout {
// clang-format off
inline constexpr bit_field opcode       {0,  4, "opcode",        &control_word::opcode};
inline constexpr bit_field atype        {4,  3, "atype",         &control_word::atype};
inline constexpr bit_field xyblit       {7,  1, "xyblit",        &control_word::xyblit};
inline constexpr bit_field zmode        {8,  3, "zmode",         &control_word::zmode};
inline constexpr bit_field solid        {11, 1, "solid",         &control_word::solid};
inline constexpr bit_field arclear      {12, 1, "arclear",       &control_word::arclear};
inline constexpr bit_field sgnclear     {13, 1, "sgnclear",      &control_word::sgnclear};
inline constexpr bit_field shiftclear   {14, 1, "shiftclear",    &control_word::shiftclear};
inline constexpr bit_field bop          {16, 4, "bop",           &control_word::bop};
inline constexpr bit_field opacity      {20, 4, "opacity",       &control_word::opacity};
inline constexpr bit_field bitmod       {25, 4, "bitmod",        &control_word::bitmod};
inline constexpr bit_field pattern      {29, 1, "pattern",       &control_word::pattern};
inline constexpr bit_field bgtransparent{30, 1, "bgtransparent", &control_word::bgtransparent};
// clang-format on

// Every field, lowest bit first: the order of the record and of the report.
inline constexpr std::array all{opcode,     atype, xyblit,  zmode,  solid,   arclear,      sgnclear,
                                shiftclear, bop,   opacity, bitmod, pattern, bgtransparent};

// Bits 15, 24 and 31 are reserved: no field may cover them.
inline constexpr std::uint32_t reserved = (1U << 15) | (1U << 24) | (1U << 31);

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

// True when field i of the layout is held in member i + 1 of the record (the
// word itself comes first) and the record has no other member.
[[nodiscard]] constexpr bool record_follows_layout() noexcept
{
    // Member i + 1 of this record holds i + 1, so each field's member can be
    // told by its value.
    constexpr control_word numbered{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    std::uint32_t i = 1;
    for (const bit_field& f : all) {
        if (f.value == nullptr || numbered.*f.value != i) {
            return false;
        }
        ++i;
    }
    return true;
}
static_assert(sizeof(control_word) == sizeof(std::uint32_t) * (1 + all.size()),
              "control_word holds the word and one value for each field of layout::all");
static_assert(record_follows_layout(),
              "each field of layout::all names its own member of control_word, in order");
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

// Values with a meaning of their own: a block write is only sound when the
// boolean operation is the source alone.
inline constexpr std::uint32_t atype_blk = 4;
inline constexpr std::uint32_t bop_source = 12;

// The texts below are the tool's output, byte for byte, and scripts match
// them: spellings a reader may want to mend ("of if iload", colour beside
// color, "ar0-6.") are what the engine's users have always seen, and stay.

// A table of texts whose size is the number of texts given, so that the
// checks below catch a missing or extra entry.
template <typename... Texts>
[[nodiscard]] constexpr auto names(Texts... texts) noexcept
{
    return std::array<std::string_view, sizeof...(Texts)>{texts...};
}

inline constexpr auto opcode_names = names("line_open",              // 0
                                           "autoline_open",          // 1
                                           "line_close",             // 2
                                           "autoline_close",         // 3
                                           "trapezoid",              // 4
                                           "trapezoid texture map",  // 5
                                           "reserved trap",          // 6
                                           "reserved trap",          // 7
                                           "bitblt",                 // 8
                                           "iload",                  // 9
                                           "reserved",               // 10
                                           "reserved",               // 11
                                           "fbitblt",                // 12
                                           "iload scale",            // 13
                                           "reserved",               // 14
                                           "iload filter"            // 15
);

inline constexpr auto atype_names = names("rpl - Write (Replace)",              // 0
                                          "rstr - read-modify-write (raster)",  // 1
                                          "reserved",                           // 2
                                          "z1 - depth mode with gouraud",       // 3
                                          "blk - block write mode",             // 4
                                          "reserved",                           // 5
                                          "reserved",                           // 6
                                          "I - Gouraud (with depth compare)"    // 7
);

inline constexpr auto zmode_names = names("NOZCMP - always",  // 0
                                          "reserved",         // 1
                                          "ZE - depth =",     // 2
                                          "zne - depth !=",   // 3
                                          "zlt",              // 4
                                          "zlte",             // 5
                                          "zgt",              // 6
                                          "zgte"              // 7
);

// Indexed by the truth table of the operation: bit (2*S + D) of the value is
// the result for destination bit D and source bit S.
inline constexpr auto bop_names = names("0",          // 0
                                        "~(D|S)",     // 1
                                        "D & ~S",     // 2
                                        "~S",         // 3
                                        "(~D) & S",   // 4
                                        "~D",         // 5
                                        "D ^ S",      // 6
                                        "~ (D & S)",  // 7
                                        "D & S",      // 8
                                        "~(D^S)",     // 9
                                        "D",          // 10
                                        "D | ~S",     // 11
                                        "S",          // 12
                                        "(~D) | S",   // 13
                                        "D | S",      // 14
                                        "1"           // 15
);

inline constexpr auto bitmod_names =
    names("BMONOLEF - Source is mono, or if iload, source is little endian",   // 0
          "BPLAN - source is mono from one plane",                             // 1
          "BFCOL - source is colour, and is formatted from host",              // 2
          "BU32BGR - source is colour. For ILOAD, it's in 32bpp, BGR format",  // 3
          "BMONOWEF - source is mono, or if iload, source is windows format",  // 4
          "error! no such mode",                                               // 5
          "error! no such mode",                                               // 6
          "BU32RGB - source is colour, or if iload, source is 32 bpp RGB",     // 7
          "error! no such mode",                                               // 8
          "error! no such mode",                                               // 9
          "error! no such mode",                                               // 10
          "BU24BGR - source is colour, of if iload, source is 24 bpp BGR",     // 11
          "error! no such mode",                                               // 12
          "error! no such mode",                                               // 13
          "BUYUV - source is color, or for ILOAD, it's in 4:2:2 YUV format",   // 14
          "BU24RGB - source is color, or for ILOAD, it's in 24 bpp RGB"        // 15
    );

static_assert(bop_names[bop_source] == "S");
static_assert(atype_names[atype_blk].substr(0, 3) == "blk");

// The fields the report names by a yes-or-no test.
struct two_way {
    std::string_view set;
    std::string_view clear;

    [[nodiscard]] constexpr std::string_view of(bool on) const noexcept { return on ? set : clear; }
};

inline constexpr two_way xyblit_texts{"xy bitblt", "linear bitblt"};
inline constexpr two_way solid_texts{"solid line or constant trapezoid",
                                     "src0 - 3 may need to be loaded"};
inline constexpr two_way arclear_texts{"ar0-ar6 = 0", "you may need to set ar0-6."};
inline constexpr two_way sgnclear_texts{"sgn = 0", "sgn is not affected"};
inline constexpr two_way shiftclear_texts{"shift = 0", "shift is not affected"};
// Set for any non-zero opacity, not only for the low bit.
inline constexpr two_way opacity_texts{"partially opaque object", "opaque object"};
inline constexpr two_way pattern_texts{"patterning enabled", "patterning disabled"};
inline constexpr two_way bgtransparent_texts{"background colour is transparent",
                                             "background colour is opaque"};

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

// The texts of each field, in the order of layout::all; a field left out
// does not compile, as field_texts has no default.
inline constexpr std::array<field_texts, layout::all.size()> all_texts{
    opcode_names,  atype_names,    xyblit_texts,       zmode_names, solid_texts,
    arclear_texts, sgnclear_texts, shiftclear_texts,   bop_names,   opacity_texts,
    bitmod_names,  pattern_texts,  bgtransparent_texts};

// Each name table has exactly one text for every value of its field.
[[nodiscard]] constexpr bool tables_fit_fields() noexcept
{
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        if (all_texts[i].is_table() && all_texts[i].count != layout::all[i].values()) {
            return false;
        }
    }
    return true;
}
static_assert(tables_fit_fields(), "a name table must have one text for each value of its field");

}  // namespace ctlword
