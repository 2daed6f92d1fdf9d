// SPDX-License-Identifier: MIT
// The plain C++ loop that bench/python.py measures fields_of against, as
// an extension of its own (ctlword_bench, built beside the module and not
// installed): it is the benchmark's, not the module's.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include <ctlword/control_word.hpp>

#include "columns.hpp"

namespace py = pybind11;
using ctlword::python::column_type;

namespace {

// The plain C++ loop that fields_of is measured against: each word split
// with split_control_word, and each field's value stored in a vector of its
// own, of the column's type, with no Python object made. Returns the sum of
// the last word's values, so that no work goes unseen.
template <std::size_t... I>
std::uint64_t split_loop_of(const std::uint32_t* words, std::size_t n,
                            std::index_sequence<I...> /*fields*/)
{
    std::tuple<std::vector<column_type<I>>...> held{std::vector<column_type<I>>(n)...};
    for (std::size_t k = 0; k < n; ++k) {
        const ctlword::control_word w = ctlword::split_control_word(words[k]);
        ((std::get<I>(held)[k] = static_cast<column_type<I>>(w.*ctlword::layout::all[I].value)),
         ...);
    }
    return n == 0 ? 0 : (std::uint64_t{std::get<I>(held)[n - 1]} + ...);
}

std::uint64_t split_loop(const py::buffer& words)
{
    const py::buffer_info in = words.request();
    if (in.ndim != 1 || in.itemsize != 4 || in.strides[0] != 4) {
        throw py::type_error("words must be a contiguous buffer of 32-bit unsigned integers");
    }
    const py::gil_scoped_release unlocked;
    return split_loop_of(static_cast<const std::uint32_t*>(in.ptr),
                         static_cast<std::size_t>(in.shape[0]),
                         std::make_index_sequence<ctlword::layout::all.size()>{});
}

}  // namespace

PYBIND11_MODULE(ctlword_bench, m)
{
    m.def("split_loop", &split_loop, py::arg("words"),
          "The plain C++ split of each word into one vector per field.");
}
