/* A driver's blits, as the language server's test edits them in Neovim. */
#include <stdint.h>
#include <stdio.h>

#include <ctlword/ctlword.h>

enum { DWG = 0 };
static uint32_t written[4];

static void writel(uint32_t value, uint32_t* at)
{
    *at = value;
}

static void blits(uint32_t* base)
{
    /* Écran — copie ✓ */ writel(0x000c0848, base + DWG);
    writel(0x00040040, base + DWG + 1);
    /* One line, as the .ctlword pattern reads a word. */
    // clang-format off
    writel(CTLWORD_BOP_PUT(CTLWORD_BOP_SOURCE) | CTLWORD_ATYPE_PUT(CTLWORD_ATYPE_BLK), base + DWG + 2);
    // clang-format on
    writel(0x80000000, base + DWG + 3);
}

int main(void)
{
    blits(written);
    for (int k = 0; k < 4; ++k) {
        printf("%08x\n", (unsigned)written[k]);
    }
    return 0;
}
