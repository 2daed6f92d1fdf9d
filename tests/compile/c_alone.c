/* SPDX-License-Identifier: MIT */
/* The C header alone, using nothing: its tables must not warn unused. */
#include <ctlword/ctlword.h>
