/* SPDX-License-Identifier: MIT */
/* A user's C program on the decoder's C header: it names the fields of the
 * word given on its command line, as the C++ example does. */
#include <stdio.h>
#include <stdlib.h>

#include <ctlword/ctlword.h>

/* A block write with the source-only operation, put together from its fields. */
#define BLK_SOURCE (CTLWORD_ATYPE_PUT(CTLWORD_ATYPE_BLK) | CTLWORD_BOP_PUT(CTLWORD_BOP_SOURCE))

int main(int argc, char* argv[])
{
    if (argc != 2) {
        fputs("usage: c-consumer hexval\n", stderr);
        return 1;
    }
    const uint32_t word = (uint32_t)strtoul(argv[1], NULL, 16);
    printf("word %08lx\n", (unsigned long)word);
    printf("opcode: %s\n", ctlword_opcode_names[CTLWORD_OPCODE_GET(word)]);
    printf("atype: %s\n", ctlword_atype_names[CTLWORD_ATYPE_GET(word)]);
    printf("xyblit: %s\n", ctlword_xyblit_texts[CTLWORD_XYBLIT_GET(word)]);
    printf("zmode: %s\n", ctlword_zmode_names[CTLWORD_ZMODE_GET(word)]);
    printf("bop: %s\n", ctlword_bop_names[CTLWORD_BOP_GET(word)]);
    printf("opacity: %s\n", ctlword_opacity_texts[CTLWORD_OPACITY_GET(word) != 0]);
    printf("bitmod: %s\n", ctlword_bitmod_names[CTLWORD_BITMOD_GET(word)]);
    printf("pattern: %s\n", ctlword_pattern_texts[CTLWORD_PATTERN_GET(word)]);
    return CTLWORD_BOP_GET(BLK_SOURCE) == CTLWORD_BOP_SOURCE ? 0 : 1;
}
