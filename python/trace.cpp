// SPDX-License-Identifier: MIT
// The trace table's rows for python3 -m ctlword: the core's rows, bound.
#include "trace.hpp"

#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "diff.hpp"
#include "field_named.hpp"
#include "rows.hpp"

namespace py = pybind11;

namespace {

ctlword::rows make_rows(bool json, const std::vector<std::string>& names, bool changed_only,
                        bool offsets)
{
    std::vector<const ctlword::bit_field*> shown;
    shown.reserve(names.size());
    for (const std::string& name : names) {
        shown.push_back(&field_named(name));
    }
    return {json, std::move(shown), changed_only, offsets};
}

// The found texts, as views of the bytes objects that hold them.
void found(ctlword::rows& rows, const std::vector<py::bytes>& texts,
           const std::vector<std::uint64_t>& lines)
{
    std::vector<std::string_view> views;
    views.reserve(texts.size());
    for (const py::bytes& text : texts) {
        views.emplace_back(text);
    }
    rows.found(views, lines);
}

// A buffer of 32-bit words that --diff keeps (array('I')), as a view.
std::pair<const std::uint32_t*, std::size_t> words_in(const py::buffer_info& in)
{
    if (in.ndim != 1 || in.itemsize != 4 || in.strides[0] != 4) {
        throw py::type_error("the words must be one run of 32-bit words, array('I')");
    }
    return {static_cast<const std::uint32_t*>(in.ptr), static_cast<std::size_t>(in.shape[0])};
}

// The runs of words two logs have in common, as diff aligns lines: a list
// of (a_at, b_at, length), in order.
std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> common_runs(const py::buffer& a,
                                                                           const py::buffer& b)
{
    const py::buffer_info a_info = a.request();
    const py::buffer_info b_info = b.request();
    const auto [a_words, n] = words_in(a_info);
    const auto [b_words, m] = words_in(b_info);
    std::vector<ctlword::diff::run> runs;
    {
        const py::gil_scoped_release unlocked;
        runs = ctlword::diff::common(a_words, n, b_words, m);
    }
    std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> out;
    out.reserve(runs.size());
    for (const ctlword::diff::run& r : runs) {
        out.emplace_back(r.a_at, r.b_at, r.length);
    }
    return out;
}

}  // namespace

void bind_trace(py::module_& m)
{
    m.def("_common_runs", &common_runs, py::arg("a"), py::arg("b"),
          "The runs of words two arrays of words have in common, as diff aligns lines: "
          "(a_at, b_at, length) each, in order.");
    py::class_<ctlword::rows>(m, "_TraceRows",
                              "The trace table's rows, made a chunk of the log at a time.")
        .def(py::init(&make_rows), py::arg("json"), py::arg("fields"), py::arg("changed_only"),
             py::arg("offsets"))
        .def("header", &ctlword::rows::header)
        .def("start", &ctlword::rows::start, py::arg("label"), py::arg("json_file"))
        .def("relabel", &ctlword::rows::relabel, py::arg("label"), py::arg("json_file"))
        .def("side", &ctlword::rows::side, py::arg("side"))
        .def("label_room", &ctlword::rows::label_room, py::arg("longest"))
        .def(
            "lines",
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first) {
                return r.lines(std::string_view(chunk), first);
            },
            py::arg("chunk"), py::arg("first"))
        .def("found", &found, py::arg("texts"), py::arg("lines"))
        .def(
            "found_after",
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first,
               const py::bytes& literal, const py::bytes& in_set) {
                const std::string_view set(in_set);
                if (set.size() != 256) {
                    throw py::value_error("in_set must be 256 bytes");
                }
                return r.found_after(std::string_view(chunk), first, std::string_view(literal),
                                     set);
            },
            py::arg("chunk"), py::arg("first"), py::arg("literal"), py::arg("in_set"))
        .def(
            "packed",
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first, bool big_endian) {
                r.packed(std::string_view(chunk), first, big_endian);
            },
            py::arg("chunk"), py::arg("first"), py::arg("big_endian"))
        .def("take",
             [](ctlword::rows& r) {
                 const std::string_view out = r.take();
                 return py::memoryview::from_memory(out.data(),
                                                    static_cast<py::ssize_t>(out.size()));
             })
        .def("keep", &ctlword::rows::keep)
        .def("take_kept",
             [](ctlword::rows& r) {
                 const auto [places, words] = r.take_kept();
                 return py::make_tuple(
                     py::bytes(reinterpret_cast<const char*>(places.data()),
                               static_cast<py::ssize_t>(places.size() * sizeof(places[0]))),
                     py::bytes(reinterpret_cast<const char*>(words.data()),
                               static_cast<py::ssize_t>(words.size() * sizeof(words[0]))));
             })
        .def(
            "where",
            [](ctlword::rows& r, const std::string& text) {
                std::string error;
                ctlword::condition c = ctlword::condition::parse(text, error);
                if (!error.empty()) {
                    throw py::value_error(error);
                }
                r.where(std::move(c));
            },
            py::arg("condition"))
        .def_property_readonly("rows", &ctlword::rows::rows_made)
        .def_property_readonly("skipped", &ctlword::rows::skipped)
        .def_property_readonly("words", &ctlword::rows::words)
        .def_property_readonly("longer", &ctlword::rows::longer)
        .def_property_readonly("wider", &ctlword::rows::wider);
}
