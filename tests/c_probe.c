/* SPDX-License-Identifier: MIT */
/* <ctlword/ctlword.h> as a C program sees it: each field's macros wrapped in
 * functions, and its constants and texts, through CTLWORD_FIELDS, so that no
 * field is listed here by hand. */
#include "c_probe.h"

#include <ctlword/ctlword.h>

/* A function-like macro has no address, so each GET and PUT gets a real function that the table
   can point to. F is the spelling inside the CTLWORD_ macro names and f the one in the function
   names: (ABC, abc, names) would make get_abc call CTLWORD_ABC_GET. kind goes unused here, but
   CTLWORD_FIELDS passes it to PROBE_ENTRY too, which needs it. */
#define PROBE_FUNCTIONS(F, f, kind)                                                                \
    static uint32_t get_##f(uint32_t word)                                                         \
    {                                                                                              \
        return CTLWORD_##F##_GET(word);                                                            \
    }                                                                                              \
    static uint32_t put_##f(uint32_t value)                                                        \
    {                                                                                              \
        return CTLWORD_##F##_PUT(value);                                                           \
    }
/* Must come before c_fields, whose entries take the addresses of these static functions. */
CTLWORD_FIELDS(PROBE_FUNCTIONS)

#define IS_NAMES_names 1
#define IS_NAMES_texts 0
#define PROBE_ENTRY(F, f, kind)                                                                    \
    {#f,                                                                                           \
     CTLWORD_##F##_SHIFT,                                                                          \
     CTLWORD_##F##_WIDTH,                                                                          \
     CTLWORD_##F##_MASK,                                                                           \
     CTLWORD_##F##_RESERVED_VALUES,                                                                \
     get_##f,                                                                                      \
     put_##f,                                                                                      \
     ctlword_##f##_##kind,                                                                         \
     sizeof ctlword_##f##_##kind / sizeof ctlword_##f##_##kind[0],                                 \
     IS_NAMES_##kind},

const struct c_field c_fields[] = {CTLWORD_FIELDS(PROBE_ENTRY)};
/* Counted here because the header declares c_fields without a size, so sizeof cannot work in the
   tests; they compare this with layout::all.size() before indexing. */
const size_t c_field_count = sizeof c_fields / sizeof c_fields[0];
/* C requires a constant expression as a file-scope initializer, so this also proves at compile
   time that the macro is one. */
const uint32_t c_reserved_mask = CTLWORD_RESERVED_MASK;
const uint32_t c_atype_blk = CTLWORD_ATYPE_BLK;
const uint32_t c_bop_source = CTLWORD_BOP_SOURCE;
