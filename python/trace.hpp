// SPDX-License-Identifier: MIT
// The trace table's rows for python3 -m ctlword, made in C++.
#pragma once

#include <pybind11/pybind11.h>

void bind_trace(pybind11::module_& m);
