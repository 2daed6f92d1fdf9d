/* SPDX-License-Identifier: MIT */
/* <ctlword/ctlword.h>: the drawing-control word's layout for C programs,
 * and the texts that name every value of every field, as ctlword's report
 * prints them. Made by ctlword-derive from the C++ decoder's layout
 * (<ctlword/control_word.hpp>) and the template decoder/ctlword.h.in, so do
 * not edit it by hand: edit the template, or the table of fields.
 *
 * For each field F: CTLWORD_F_SHIFT (its lowest bit), CTLWORD_F_WIDTH,
 * CTLWORD_F_MASK (in place), CTLWORD_F_RESERVED_VALUES (bit v set when
 * value v is reserved: the engine gives it no meaning), CTLWORD_F_GET(word)
 * and CTLWORD_F_PUT(value).
 * PUT refuses a value too wide for its field, never cuts it: with gcc and
 * clang, in C, PUT of a constant is a constant expression and a constant
 * too wide does not compile; in C++ (a driver's sources shared by C and
 * C++ files), PUT of a constant is a constant expression too, and one too
 * wide does not compile where a constant is needed (C++ also has
 * put<field, value>() in the C++ header); at run time the program aborts,
 * as the C++ decoder's put does.
 * Check a value from outside first against CTLWORD_F_MASK >>
 * CTLWORD_F_SHIFT.
 *
 * The tables of texts: ctlword_F_names[value] for each field named by a
 * table, ctlword_F_texts[set] for each two-way one, where set is 0 or 1
 * (whether the value is non-zero, for a wider two-way field too).
 * CTLWORD_FIELDS(X) calls X(F, f, names or texts) for each field, lowest
 * bit first. */
#ifndef CTLWORD_CTLWORD_H
#define CTLWORD_CTLWORD_H

#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define CTLWORD_UNUSED_ __attribute__((unused))
#else
#define CTLWORD_UNUSED_
#endif

/* A value put into its field; one wider than the field stops the program.
 * In C++ it is constexpr, in the one return statement C++11 allows: a
 * constant that fits is put at compile time, and one too wide reaches
 * abort, which no constant expression may call. */
#ifdef __cplusplus
static inline constexpr uint32_t ctlword_put_(uint32_t value, unsigned shift, uint32_t max)
{
    return value > max ? (abort(), 0u) : value << shift;
}
#else
static inline uint32_t ctlword_put_(uint32_t value, unsigned shift, uint32_t max)
{
    if (value > max) {
        abort();
    }
    return value << shift;
}
#endif

/* With gcc and clang, in C, PUT of an integer constant expression is one
 * itself, so drivers can fill static tables, enum constants and case
 * labels with it; one too wide for the field (-1 included) is an array of
 * negative size, whatever the optimisation level. Any other value takes
 * the checked function above. Whether an expression is an integer constant
 * expression is told by the type of a conditional: (void *)0 from one is a
 * null pointer constant, which leaves the other arm's int *. */
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__cplusplus)
#define CTLWORD_IS_ICE_(x) \
    __builtin_types_compatible_p(__typeof__(1 ? (void *)((long)(x) * 0l) : (int *)1), int *)
#define CTLWORD_ICE_OR_0_(x) __builtin_choose_expr(CTLWORD_IS_ICE_(x), (uintmax_t)(x), (uintmax_t)0)
#define CTLWORD_PUT_(value, shift, max)                                                     \
    __builtin_choose_expr(                                                                  \
        CTLWORD_IS_ICE_(value),                                                             \
        (((uint32_t)(value) << (shift)) |                                                   \
         0u * (uint32_t)sizeof(char[CTLWORD_ICE_OR_0_(value) <= (max) ? 1 : -1])),          \
        ctlword_put_((uint32_t)(value), (shift), (max)))
#else
#define CTLWORD_PUT_(value, shift, max) ctlword_put_((uint32_t)(value), (shift), (max))
#endif

/* Bits 31, 24 and 15 are reserved: no field covers them. */
#define CTLWORD_RESERVED_MASK 0x81008000u

/* opcode, bits 0 to 3: the drawing operation */
#define CTLWORD_OPCODE_SHIFT 0u
#define CTLWORD_OPCODE_WIDTH 4u
#define CTLWORD_OPCODE_MASK 0x0000000fu
#define CTLWORD_OPCODE_RESERVED_VALUES 0x00004cc0u
#define CTLWORD_OPCODE_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_OPCODE_SHIFT) & 0x0000000fu))
#define CTLWORD_OPCODE_PUT(value) CTLWORD_PUT_(value, CTLWORD_OPCODE_SHIFT, 0x0000000fu)
#define CTLWORD_OPCODE_LINE_OPEN 0u
#define CTLWORD_OPCODE_AUTOLINE_OPEN 1u
#define CTLWORD_OPCODE_LINE_CLOSE 2u
#define CTLWORD_OPCODE_AUTOLINE_CLOSE 3u
#define CTLWORD_OPCODE_TRAPEZOID 4u
#define CTLWORD_OPCODE_TRAPEZOID_TEXTURE 5u
#define CTLWORD_OPCODE_BITBLT 8u
#define CTLWORD_OPCODE_ILOAD 9u
#define CTLWORD_OPCODE_FBITBLT 12u
#define CTLWORD_OPCODE_ILOAD_SCALE 13u
#define CTLWORD_OPCODE_ILOAD_FILTER 15u
CTLWORD_UNUSED_ static const char *const ctlword_opcode_names[16] = {
    "line_open",
    "autoline_open",
    "line_close",
    "autoline_close",
    "trapezoid",
    "trapezoid texture map",
    "reserved trap",
    "reserved trap",
    "bitblt",
    "iload",
    "reserved",
    "reserved",
    "fbitblt",
    "iload scale",
    "reserved",
    "iload filter"
};

/* atype, bits 4 to 6: the access mode: replace, read-modify-write, block write, or a depth or Gouraud mode */
#define CTLWORD_ATYPE_SHIFT 4u
#define CTLWORD_ATYPE_WIDTH 3u
#define CTLWORD_ATYPE_MASK 0x00000070u
#define CTLWORD_ATYPE_RESERVED_VALUES 0x00000064u
#define CTLWORD_ATYPE_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_ATYPE_SHIFT) & 0x00000007u))
#define CTLWORD_ATYPE_PUT(value) CTLWORD_PUT_(value, CTLWORD_ATYPE_SHIFT, 0x00000007u)
#define CTLWORD_ATYPE_RPL 0u
#define CTLWORD_ATYPE_RSTR 1u
#define CTLWORD_ATYPE_Z1 3u
#define CTLWORD_ATYPE_BLK 4u
#define CTLWORD_ATYPE_I 7u
CTLWORD_UNUSED_ static const char *const ctlword_atype_names[8] = {
    "rpl - Write (Replace)",
    "rstr - read-modify-write (raster)",
    "reserved",
    "z1 - depth mode with gouraud",
    "blk - block write mode",
    "reserved",
    "reserved",
    "I - Gouraud (with depth compare)"
};

/* xyblit, bit 7: linear or xy block transfer */
#define CTLWORD_XYBLIT_SHIFT 7u
#define CTLWORD_XYBLIT_WIDTH 1u
#define CTLWORD_XYBLIT_MASK 0x00000080u
#define CTLWORD_XYBLIT_RESERVED_VALUES 0x00000000u
#define CTLWORD_XYBLIT_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_XYBLIT_SHIFT) & 0x00000001u))
#define CTLWORD_XYBLIT_PUT(value) CTLWORD_PUT_(value, CTLWORD_XYBLIT_SHIFT, 0x00000001u)
#define CTLWORD_XYBLIT_LINEAR 0u
#define CTLWORD_XYBLIT_XY 1u
CTLWORD_UNUSED_ static const char *const ctlword_xyblit_texts[2] = {
    "linear bitblt",
    "xy bitblt"
};

/* zmode, bits 8 to 10: the depth compare */
#define CTLWORD_ZMODE_SHIFT 8u
#define CTLWORD_ZMODE_WIDTH 3u
#define CTLWORD_ZMODE_MASK 0x00000700u
#define CTLWORD_ZMODE_RESERVED_VALUES 0x00000002u
#define CTLWORD_ZMODE_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_ZMODE_SHIFT) & 0x00000007u))
#define CTLWORD_ZMODE_PUT(value) CTLWORD_PUT_(value, CTLWORD_ZMODE_SHIFT, 0x00000007u)
#define CTLWORD_ZMODE_NOZCMP 0u
#define CTLWORD_ZMODE_ZE 2u
#define CTLWORD_ZMODE_ZNE 3u
#define CTLWORD_ZMODE_ZLT 4u
#define CTLWORD_ZMODE_ZLTE 5u
#define CTLWORD_ZMODE_ZGT 6u
#define CTLWORD_ZMODE_ZGTE 7u
CTLWORD_UNUSED_ static const char *const ctlword_zmode_names[8] = {
    "NOZCMP - always",
    "reserved",
    "ZE - depth =",
    "zne - depth !=",
    "zlt",
    "zlte",
    "zgt",
    "zgte"
};

/* solid, bit 11: a solid line or constant trapezoid, or else a hint that src0 to src3 may need loading */
#define CTLWORD_SOLID_SHIFT 11u
#define CTLWORD_SOLID_WIDTH 1u
#define CTLWORD_SOLID_MASK 0x00000800u
#define CTLWORD_SOLID_RESERVED_VALUES 0x00000000u
#define CTLWORD_SOLID_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_SOLID_SHIFT) & 0x00000001u))
#define CTLWORD_SOLID_PUT(value) CTLWORD_PUT_(value, CTLWORD_SOLID_SHIFT, 0x00000001u)
#define CTLWORD_SOLID_SHADED 0u
#define CTLWORD_SOLID_SOLID 1u
CTLWORD_UNUSED_ static const char *const ctlword_solid_texts[2] = {
    "src0 - 3 may need to be loaded",
    "solid line or constant trapezoid"
};

/* arclear, bit 12: whether registers ar0 to ar6 are set to 0 */
#define CTLWORD_ARCLEAR_SHIFT 12u
#define CTLWORD_ARCLEAR_WIDTH 1u
#define CTLWORD_ARCLEAR_MASK 0x00001000u
#define CTLWORD_ARCLEAR_RESERVED_VALUES 0x00000000u
#define CTLWORD_ARCLEAR_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_ARCLEAR_SHIFT) & 0x00000001u))
#define CTLWORD_ARCLEAR_PUT(value) CTLWORD_PUT_(value, CTLWORD_ARCLEAR_SHIFT, 0x00000001u)
#define CTLWORD_ARCLEAR_KEEP 0u
#define CTLWORD_ARCLEAR_CLEAR 1u
CTLWORD_UNUSED_ static const char *const ctlword_arclear_texts[2] = {
    "you may need to set ar0-6.",
    "ar0-ar6 = 0"
};

/* sgnclear, bit 13: whether sgn is set to 0 */
#define CTLWORD_SGNCLEAR_SHIFT 13u
#define CTLWORD_SGNCLEAR_WIDTH 1u
#define CTLWORD_SGNCLEAR_MASK 0x00002000u
#define CTLWORD_SGNCLEAR_RESERVED_VALUES 0x00000000u
#define CTLWORD_SGNCLEAR_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_SGNCLEAR_SHIFT) & 0x00000001u))
#define CTLWORD_SGNCLEAR_PUT(value) CTLWORD_PUT_(value, CTLWORD_SGNCLEAR_SHIFT, 0x00000001u)
#define CTLWORD_SGNCLEAR_KEEP 0u
#define CTLWORD_SGNCLEAR_CLEAR 1u
CTLWORD_UNUSED_ static const char *const ctlword_sgnclear_texts[2] = {
    "sgn is not affected",
    "sgn = 0"
};

/* shiftclear, bit 14: whether shift is set to 0 */
#define CTLWORD_SHIFTCLEAR_SHIFT 14u
#define CTLWORD_SHIFTCLEAR_WIDTH 1u
#define CTLWORD_SHIFTCLEAR_MASK 0x00004000u
#define CTLWORD_SHIFTCLEAR_RESERVED_VALUES 0x00000000u
#define CTLWORD_SHIFTCLEAR_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_SHIFTCLEAR_SHIFT) & 0x00000001u))
#define CTLWORD_SHIFTCLEAR_PUT(value) CTLWORD_PUT_(value, CTLWORD_SHIFTCLEAR_SHIFT, 0x00000001u)
#define CTLWORD_SHIFTCLEAR_KEEP 0u
#define CTLWORD_SHIFTCLEAR_CLEAR 1u
CTLWORD_UNUSED_ static const char *const ctlword_shiftclear_texts[2] = {
    "shift is not affected",
    "shift = 0"
};

/* bop, bits 16 to 19: the boolean operation of destination D and source S, always the word's own */
#define CTLWORD_BOP_SHIFT 16u
#define CTLWORD_BOP_WIDTH 4u
#define CTLWORD_BOP_MASK 0x000f0000u
#define CTLWORD_BOP_RESERVED_VALUES 0x00000000u
#define CTLWORD_BOP_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_BOP_SHIFT) & 0x0000000fu))
#define CTLWORD_BOP_PUT(value) CTLWORD_PUT_(value, CTLWORD_BOP_SHIFT, 0x0000000fu)
#define CTLWORD_BOP_ZERO 0u
#define CTLWORD_BOP_NOR 1u
#define CTLWORD_BOP_D_AND_NOT_S 2u
#define CTLWORD_BOP_NOT_S 3u
#define CTLWORD_BOP_NOT_D_AND_S 4u
#define CTLWORD_BOP_NOT_D 5u
#define CTLWORD_BOP_XOR 6u
#define CTLWORD_BOP_NAND 7u
#define CTLWORD_BOP_AND 8u
#define CTLWORD_BOP_XNOR 9u
#define CTLWORD_BOP_D 10u
#define CTLWORD_BOP_D_OR_NOT_S 11u
#define CTLWORD_BOP_SOURCE 12u
#define CTLWORD_BOP_NOT_D_OR_S 13u
#define CTLWORD_BOP_OR 14u
#define CTLWORD_BOP_ONE 15u
CTLWORD_UNUSED_ static const char *const ctlword_bop_names[16] = {
    "0",
    "~(D|S)",
    "D & ~S",
    "~S",
    "(~D) & S",
    "~D",
    "D ^ S",
    "~ (D & S)",
    "D & S",
    "~(D^S)",
    "D",
    "D | ~S",
    "S",
    "(~D) | S",
    "D | S",
    "1"
};

/* opacity, bits 20 to 23: an opaque object, or a partially opaque one for any value but 0 */
#define CTLWORD_OPACITY_SHIFT 20u
#define CTLWORD_OPACITY_WIDTH 4u
#define CTLWORD_OPACITY_MASK 0x00f00000u
#define CTLWORD_OPACITY_RESERVED_VALUES 0x00000000u
#define CTLWORD_OPACITY_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_OPACITY_SHIFT) & 0x0000000fu))
#define CTLWORD_OPACITY_PUT(value) CTLWORD_PUT_(value, CTLWORD_OPACITY_SHIFT, 0x0000000fu)
#define CTLWORD_OPACITY_OPAQUE 0u
CTLWORD_UNUSED_ static const char *const ctlword_opacity_texts[2] = {
    "opaque object",
    "partially opaque object"
};

/* bitmod, bits 25 to 28: the format of the source data */
#define CTLWORD_BITMOD_SHIFT 25u
#define CTLWORD_BITMOD_WIDTH 4u
#define CTLWORD_BITMOD_MASK 0x1e000000u
#define CTLWORD_BITMOD_RESERVED_VALUES 0x00003760u
#define CTLWORD_BITMOD_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_BITMOD_SHIFT) & 0x0000000fu))
#define CTLWORD_BITMOD_PUT(value) CTLWORD_PUT_(value, CTLWORD_BITMOD_SHIFT, 0x0000000fu)
#define CTLWORD_BITMOD_BMONOLEF 0u
#define CTLWORD_BITMOD_BPLAN 1u
#define CTLWORD_BITMOD_BFCOL 2u
#define CTLWORD_BITMOD_BU32BGR 3u
#define CTLWORD_BITMOD_BMONOWEF 4u
#define CTLWORD_BITMOD_BU32RGB 7u
#define CTLWORD_BITMOD_BU24BGR 11u
#define CTLWORD_BITMOD_BUYUV 14u
#define CTLWORD_BITMOD_BU24RGB 15u
CTLWORD_UNUSED_ static const char *const ctlword_bitmod_names[16] = {
    "BMONOLEF - Source is mono, or if iload, source is little endian",
    "BPLAN - source is mono from one plane",
    "BFCOL - source is colour, and is formatted from host",
    "BU32BGR - source is colour. For ILOAD, it's in 32bpp, BGR format",
    "BMONOWEF - source is mono, or if iload, source is windows format",
    "error! no such mode",
    "error! no such mode",
    "BU32RGB - source is colour, or if iload, source is 32 bpp RGB",
    "error! no such mode",
    "error! no such mode",
    "error! no such mode",
    "BU24BGR - source is colour, of if iload, source is 24 bpp BGR",
    "error! no such mode",
    "error! no such mode",
    "BUYUV - source is color, or for ILOAD, it's in 4:2:2 YUV format",
    "BU24RGB - source is color, or for ILOAD, it's in 24 bpp RGB"
};

/* pattern, bit 29: whether patterning is enabled */
#define CTLWORD_PATTERN_SHIFT 29u
#define CTLWORD_PATTERN_WIDTH 1u
#define CTLWORD_PATTERN_MASK 0x20000000u
#define CTLWORD_PATTERN_RESERVED_VALUES 0x00000000u
#define CTLWORD_PATTERN_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_PATTERN_SHIFT) & 0x00000001u))
#define CTLWORD_PATTERN_PUT(value) CTLWORD_PUT_(value, CTLWORD_PATTERN_SHIFT, 0x00000001u)
#define CTLWORD_PATTERN_OFF 0u
#define CTLWORD_PATTERN_ON 1u
CTLWORD_UNUSED_ static const char *const ctlword_pattern_texts[2] = {
    "patterning disabled",
    "patterning enabled"
};

/* bgtransparent, bit 30: whether the background colour is transparent */
#define CTLWORD_BGTRANSPARENT_SHIFT 30u
#define CTLWORD_BGTRANSPARENT_WIDTH 1u
#define CTLWORD_BGTRANSPARENT_MASK 0x40000000u
#define CTLWORD_BGTRANSPARENT_RESERVED_VALUES 0x00000000u
#define CTLWORD_BGTRANSPARENT_GET(word) ((uint32_t)(((uint32_t)(word) >> CTLWORD_BGTRANSPARENT_SHIFT) & 0x00000001u))
#define CTLWORD_BGTRANSPARENT_PUT(value) CTLWORD_PUT_(value, CTLWORD_BGTRANSPARENT_SHIFT, 0x00000001u)
#define CTLWORD_BGTRANSPARENT_OPAQUE 0u
#define CTLWORD_BGTRANSPARENT_TRANSPARENT 1u
CTLWORD_UNUSED_ static const char *const ctlword_bgtransparent_texts[2] = {
    "background colour is opaque",
    "background colour is transparent"
};

#define CTLWORD_FIELDS(X) \
    X(OPCODE, opcode, names) \
    X(ATYPE, atype, names) \
    X(XYBLIT, xyblit, texts) \
    X(ZMODE, zmode, names) \
    X(SOLID, solid, texts) \
    X(ARCLEAR, arclear, texts) \
    X(SGNCLEAR, sgnclear, texts) \
    X(SHIFTCLEAR, shiftclear, texts) \
    X(BOP, bop, names) \
    X(OPACITY, opacity, texts) \
    X(BITMOD, bitmod, names) \
    X(PATTERN, pattern, texts) \
    X(BGTRANSPARENT, bgtransparent, texts)

#ifdef __cplusplus
}
#endif

#endif
