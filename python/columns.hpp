// SPDX-License-Identifier: MIT
// The type that holds a field's values in fields_of's columns, for the
// module and for its benchmark's plain C++ loop.
#pragma once

#include <cstdint>
#include <type_traits>

#include <ctlword/control_word.hpp>

namespace ctlword::python {

// The type that holds a field's values in fields_of's arrays: the smallest
// unsigned one that holds them, with its typecode in the array module.
template <std::size_t I>
using column_type = std::conditional_t<
    ctlword::layout::all[I].width <= 8, std::uint8_t,
    std::conditional_t<ctlword::layout::all[I].width <= 16, std::uint16_t, std::uint32_t>>;

}  // namespace ctlword::python
