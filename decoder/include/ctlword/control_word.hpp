// SPDX-License-Identifier: MIT
// The drawing-control word: where each field lies, how a word splits into
// them and is put together from them, and the texts that name every value
// of every field. Constant data and constexpr code only: no I/O, no heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ctlword {

namespace detail {
// Not constexpr on purpose: put reaches it only for a value wider than its
// field, so such a put in a constant expression does not compile, and the
// compiler's message names this function.
inline std::uint32_t value_wider_than_field() noexcept
{
    return 0;
}
}  // namespace detail

// One field of the word, described once by its lowest bit and its width
// (and named as the report names it); the mask, the extraction, the
// insertion and the number of values all derive from these.
//
// put(value) moves a value to the field's bits, to be joined with | into a
// word. A value wider than the field is refused, never cut to fit: in a
// constant expression (a static_assert, a constexpr variable) it does not
// compile; at run time put gives 0, no bit set at all. Where a value comes
// from outside the program, use try_put, which gives std::nullopt for a
// value that does not fit. Neither throws nor aborts.
struct bit_field {
    unsigned low;
    unsigned width;
    std::string_view name;

    [[nodiscard]] constexpr std::uint32_t max() const noexcept
    {
        return (std::uint32_t{1} << width) - 1U;
    }
    [[nodiscard]] constexpr std::uint32_t mask() const noexcept { return max() << low; }
    [[nodiscard]] constexpr std::size_t values() const noexcept { return std::size_t{max()} + 1U; }
    [[nodiscard]] constexpr bool fits(std::uint32_t value) const noexcept { return value <= max(); }
    [[nodiscard]] constexpr std::uint32_t of(std::uint32_t word) const noexcept
    {
        return (word >> low) & max();
    }
    [[nodiscard]] constexpr std::uint32_t put(std::uint32_t value) const noexcept
    {
        return fits(value) ? value << low : detail::value_wider_than_field();
    }
    [[nodiscard]] constexpr std::optional<std::uint32_t> try_put(std::uint32_t value) const noexcept
    {
        if (!fits(value)) {
            return std::nullopt;
        }
        return value << low;
    }
};

namespace layout {
inline constexpr bit_field opcode{0, 4, "opcode"};
inline constexpr bit_field atype{4, 3, "atype"};
inline constexpr bit_field xyblit{7, 1, "xyblit"};
inline constexpr bit_field zmode{8, 3, "zmode"};
inline constexpr bit_field solid{11, 1, "solid"};
inline constexpr bit_field arclear{12, 1, "arclear"};
inline constexpr bit_field sgnclear{13, 1, "sgnclear"};
inline constexpr bit_field shiftclear{14, 1, "shiftclear"};
inline constexpr bit_field bop{16, 4, "bop"};
inline constexpr bit_field opacity{20, 4, "opacity"};
inline constexpr bit_field bitmod{25, 4, "bitmod"};
inline constexpr bit_field pattern{29, 1, "pattern"};
inline constexpr bit_field bgtransparent{30, 1, "bgtransparent"};

inline constexpr std::array all{opcode,     atype, xyblit,  zmode,  solid,   arclear,      sgnclear,
                                shiftclear, bop,   opacity, bitmod, pattern, bgtransparent};

// Bits 15, 24 and 31 are reserved: no field may cover them.
inline constexpr std::uint32_t reserved = (1U << 15) | (1U << 24) | (1U << 31);

[[nodiscard]] constexpr bool fields_fit() noexcept
{
    std::uint32_t covered = 0;
    for (const bit_field f : all) {
        if (f.width == 0 || f.low + f.width > 32 || (covered & f.mask()) != 0) {
            return false;
        }
        covered |= f.mask();
    }
    return covered == ~reserved;
}
static_assert(fields_fit(),
              "fields must not overlap and must cover every bit but the reserved ones");
}  // namespace layout

// One decoded word: the word itself and each field's value, every value
// below the size of the table that names it.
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

[[nodiscard]] constexpr control_word split_control_word(std::uint32_t word) noexcept
{
    return {word,
            layout::opcode.of(word),
            layout::atype.of(word),
            layout::xyblit.of(word),
            layout::zmode.of(word),
            layout::solid.of(word),
            layout::arclear.of(word),
            layout::sgnclear.of(word),
            layout::shiftclear.of(word),
            layout::bop.of(word),
            layout::opacity.of(word),
            layout::bitmod.of(word),
            layout::pattern.of(word),
            layout::bgtransparent.of(word)};
}

// Values with a meaning of their own: a block write is only sound when the
// boolean operation is the source alone.
inline constexpr std::uint32_t atype_blk = 4;
inline constexpr std::uint32_t bop_source = 12;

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

static_assert(opcode_names.size() == layout::opcode.values());
static_assert(atype_names.size() == layout::atype.values());
static_assert(zmode_names.size() == layout::zmode.values());
static_assert(bop_names.size() == layout::bop.values());
static_assert(bitmod_names.size() == layout::bitmod.values());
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

}  // namespace ctlword
