/* SPDX-License-Identifier: MIT */
/* What c_probe.c, compiled as C99, reports of <ctlword/ctlword.h>: every
 * field's constants, macros and texts, for the C++ tests to hold to the
 * decoder the tool runs. */
#ifndef CTLWORD_C_PROBE_H
#define CTLWORD_C_PROBE_H

#include <stddef.h> /* NOLINT(modernize-deprecated-headers): a C header */
#include <stdint.h> /* NOLINT(modernize-deprecated-headers) */

#ifdef __cplusplus
extern "C" {
#endif

struct c_field {
    const char* name;
    uint32_t shift;
    uint32_t width;
    uint32_t mask;
    uint32_t reserved_values;
    uint32_t (*get)(uint32_t word);
    uint32_t (*put)(uint32_t value);
    const char* const* texts;
    size_t text_count;
    int named; /* 1 for a table of names, 0 for a two-way pair */
};

extern const struct c_field c_fields[];
extern const size_t c_field_count;
extern const uint32_t c_reserved_mask;
extern const uint32_t c_atype_blk;
extern const uint32_t c_bop_source;

#ifdef __cplusplus
}
#endif

#endif
