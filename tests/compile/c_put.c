/* SPDX-License-Identifier: MIT */
/* PUT as a driver uses it, built by the tests at each optimisation level,
 * as C and as C++ (a driver's sources shared by both): of a constant it is
 * an integer constant expression (a static table, an enum constant, a case
 * label, a static assertion), a constant held back by a guard compiles,
 * and a value known only at run time warns of nothing. With TOO_WIDE
 * defined to an offset, a constant that much past the field's largest
 * value must not compile; with MINUS_ONE, -1 must not (in C++, where a
 * constant is needed: elsewhere PUT is a call, which aborts). */
#include <ctlword/ctlword.h>

#define BOP_MAX (CTLWORD_BOP_MASK >> CTLWORD_BOP_SHIFT)

static const uint32_t commands[] = {
    CTLWORD_ATYPE_PUT(CTLWORD_ATYPE_BLK) | CTLWORD_BOP_PUT(CTLWORD_BOP_SOURCE),
    CTLWORD_OPCODE_PUT(CTLWORD_OPCODE_MASK >> CTLWORD_OPCODE_SHIFT),
};
enum { blk_source = CTLWORD_ATYPE_PUT(CTLWORD_ATYPE_BLK) | CTLWORD_BOP_PUT(CTLWORD_BOP_SOURCE) };

#if defined(__cplusplus)
static_assert(CTLWORD_BOP_PUT(BOP_MAX) == CTLWORD_BOP_MASK,
              "PUT of the largest value fills the field");
#elif __STDC_VERSION__ >= 201112L
_Static_assert(CTLWORD_BOP_PUT(BOP_MAX) == CTLWORD_BOP_MASK,
               "PUT of the largest value fills the field");
#else
typedef char put_fills_the_field[CTLWORD_BOP_PUT(BOP_MAX) == CTLWORD_BOP_MASK ? 1 : -1];
#endif

uint32_t command(uint32_t bop);
uint32_t command(uint32_t bop)
{
    const uint32_t wider = BOP_MAX + 1u; /* not a constant expression in C */
    const uint32_t guarded = wider <= BOP_MAX ? CTLWORD_BOP_PUT(wider) : 0u;
    switch (CTLWORD_ATYPE_GET(commands[0])) {
    case CTLWORD_ATYPE_PUT(CTLWORD_ATYPE_BLK) >> CTLWORD_ATYPE_SHIFT:
        return (uint32_t)blk_source | guarded | commands[1];
    default:
        return CTLWORD_BOP_PUT(bop);
    }
}

#if defined(__cplusplus) && defined(TOO_WIDE)
enum { too_wide = CTLWORD_BOP_PUT(BOP_MAX + TOO_WIDE) };
#elif defined(__cplusplus) && defined(MINUS_ONE)
enum { minus_one = CTLWORD_BOP_PUT(-1) };
#elif defined(TOO_WIDE)
uint32_t too_wide(void);
uint32_t too_wide(void)
{
    return CTLWORD_BOP_PUT(BOP_MAX + TOO_WIDE);
}
#elif defined(MINUS_ONE)
uint32_t minus_one(void);
uint32_t minus_one(void)
{
    return CTLWORD_BOP_PUT(-1);
}
#endif
