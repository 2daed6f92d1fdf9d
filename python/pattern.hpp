// SPDX-License-Identifier: MIT
// The --find patterns PCRE2 matches, bound for the trace table.
#pragma once

#include <pybind11/pybind11.h>

void bind_pattern(pybind11::module_& m);
