// SPDX-License-Identifier: MIT
// The language server's reading of a driver's source, bound for it.
#pragma once

#include <pybind11/pybind11.h>

void bind_source(pybind11::module_& m);
