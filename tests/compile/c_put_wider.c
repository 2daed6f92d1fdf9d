/* SPDX-License-Identifier: MIT */
/* Built by the tests: with a value that fits the field it compiles; with
 * one bit too many it must not, since PUT refuses a constant too wide. */
#include <ctlword/ctlword.h>

#ifndef VALUE
#define VALUE 15
#endif

uint32_t word(void);
uint32_t word(void)
{
    return CTLWORD_BOP_PUT(VALUE);
}
