// SPDX-License-Identifier: MIT
// A field found by its name, for every function of the module that takes
// one: the one place a name is looked up, and the one error for a name no
// field has.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include <ctlword/control_word.hpp>

// The field of that name, or a TypeError, as Python gives for an unknown
// keyword.
inline const ctlword::bit_field& field_named(std::string_view name)
{
    const ctlword::bit_field* f = ctlword::layout::find(name);
    if (f == nullptr) {
        throw pybind11::type_error("ctlword has no field named '" + std::string(name) + "'");
    }
    return *f;
}
