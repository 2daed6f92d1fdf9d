// SPDX-License-Identifier: MIT
// The trace table's rows for python3 -m ctlword: the core's rows, bound.
#include "trace.hpp"

#include <pybind11/stl.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "contracts.hpp"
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
           const std::vector<std::uint64_t>& lines, const std::vector<std::uint64_t>& offsets)
{
    std::vector<std::string_view> views;
    views.reserve(texts.size());
    for (const py::bytes& text : texts) {
        views.emplace_back(text);
    }
    const py::gil_scoped_release unlocked;
    rows.found(views, lines, offsets);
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

// A Value Change Dump's changes, written from the words and their times:
// signal 0 the word, then each field, then the warning, each coded by one
// character from '!' on, as the dump's head declares them. Each word stands
// at its time, or one step after the word before; a time before the one
// above stops the writing at that word.
class vcd_changes {
public:
    // The changes of the words, and the index of the first word whose time
    // goes back (-1 where none does).
    py::tuple write(const py::bytes& words, const py::object& times)
    {
        const std::string_view packed(words);
        std::string_view stamps;
        const bool timed = !times.is_none();
        py::bytes held;
        if (timed) {
            held = times.cast<py::bytes>();
            stamps = std::string_view(held);
        }
        std::string out;
        std::int64_t bad = -1;
        const std::size_t count = packed.size() / 4;
        for (std::size_t k = 0; k < count; ++k) {
            std::uint32_t word = 0;
            std::memcpy(&word, packed.data() + 4 * k, 4);
            std::uint64_t time = time_ + 1;
            if (timed) {
                std::memcpy(&time, stamps.data() + 8 * k, 8);
                if (time < time_) {
                    bad = static_cast<std::int64_t>(k);
                    break;
                }
                shared_ += time == time_ && any_ ? 1 : 0;
            }
            changes(word, time, out);
            any_ = true;
            time_ = time;
        }
        return py::make_tuple(py::bytes(out), bad);
    }

    [[nodiscard]] std::uint64_t time() const noexcept { return time_; }
    [[nodiscard]] std::uint64_t shared() const noexcept { return shared_; }

private:
    static constexpr std::size_t signals = ctlword::layout::all.size() + 2;

    // The signals of the word that changed, at its time.
    void changes(std::uint32_t word, std::uint64_t time, std::string& out)
    {
        const ctlword::control_word split = ctlword::split_control_word(word);
        std::array<std::uint32_t, signals> values{};
        values[0] = word;
        for (std::size_t f = 0; f < ctlword::layout::all.size(); ++f) {
            values[f + 1] = ctlword::layout::all[f].of(split);
        }
        values[signals - 1] = ctlword::warns(split) ? 1 : 0;
        bool stamped = false;
        for (std::size_t f = 0; f < signals; ++f) {
            if (any_ && values[f] == last_[f]) {
                continue;
            }
            if (!stamped && (time != time_ || !any_)) {
                out += '#';
                out += std::to_string(time);
                out += '\n';
            }
            stamped = true;
            const unsigned width = f == 0             ? 32
                                   : f == signals - 1 ? 1
                                                      : ctlword::layout::all[f - 1].width;
            if (width == 1) {
                out += static_cast<char>('0' + values[f]);
            } else {
                out += 'b';
                binary(out, values[f]);
                out += ' ';
            }
            out += static_cast<char>('!' + f);
            out += '\n';
        }
        last_ = values;
    }

    // The value in binary, with no leading zero (0 is "0"), as VCD writes it.
    static void binary(std::string& out, std::uint32_t v)
    {
        int top = 31;
        while (top > 0 && ((v >> static_cast<unsigned>(top)) & 1U) == 0) {
            --top;
        }
        for (int bit = top; bit >= 0; --bit) {
            out += static_cast<char>('0' + ((v >> static_cast<unsigned>(bit)) & 1U));
        }
    }

    std::array<std::uint32_t, signals> last_{};
    std::uint64_t time_ = 0;
    std::uint64_t shared_ = 0;
    bool any_ = false;
};

// A capture's packets, written from the words and their places (seconds)
// or times (nanoseconds, 8 bytes each): libpcap's record head of each,
// little-endian as the file's head, then the word most significant first.
py::bytes pcap_packets(const py::bytes& places, const py::bytes& words, const py::object& times)
{
    const std::string_view at(places);
    const std::string_view packed(words);
    const bool timed = !times.is_none();
    py::bytes held;
    std::string_view stamps;
    if (timed) {
        held = times.cast<py::bytes>();
        stamps = std::string_view(held);
    }
    constexpr std::size_t size = ctlword::contract::packet_bytes;
    const std::size_t count = packed.size() / 4;
    std::string out(count * (16 + size), '\0');
    char* to = out.data();
    const auto put32 = [&](std::uint32_t v) {
        for (unsigned k = 0; k < 4; ++k) {
            *to++ = static_cast<char>((v >> (8 * k)) & 0xffU);
        }
    };
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t word = 0;
        std::memcpy(&word, packed.data() + 4 * k, 4);
        std::uint64_t seconds = 0;
        std::uint64_t fraction = 0;
        if (timed) {
            std::uint64_t ns = 0;
            std::memcpy(&ns, stamps.data() + 8 * k, 8);
            seconds = ns / 1'000'000'000U;
            fraction = ns % 1'000'000'000U;
        } else {
            std::memcpy(&seconds, at.data() + 8 * k, 8);
        }
        put32(static_cast<std::uint32_t>(seconds));
        put32(static_cast<std::uint32_t>(fraction));
        put32(static_cast<std::uint32_t>(size));
        put32(static_cast<std::uint32_t>(size));
        for (std::size_t b = 0; b < size; ++b) {
            *to++ = static_cast<char>((word >> (8 * (size - 1 - b))) & 0xffU);
        }
    }
    return {out};
}

// The table's rows written to a file by a thread of their own, each
// chunk's while the next chunk's are made: the kernel's copy of a large
// output takes as long as making it, and goes on beside the making rather
// than after it. The rows' buffers are handed over, never copied; at most
// one waits while another is written. A write that fails stops the
// writing, and its error is raised (OSError, BrokenPipeError for a reader
// gone) by the next put or by finish. The thread holds the state it
// shares, so that one stuck in a write to a reader that stopped reading
// outlives the writer at an interrupt instead of holding the process.
class row_writer {
public:
    explicit row_writer(int fd) : state_(std::make_shared<state>())
    {
        state_->fd = fd;
        std::thread([s = state_] { s->serve(); }).detach();
    }
    row_writer(const row_writer&) = delete;
    row_writer& operator=(const row_writer&) = delete;
    row_writer(row_writer&&) = delete;
    row_writer& operator=(row_writer&&) = delete;
    ~row_writer()
    {
        {
            const std::lock_guard<std::mutex> lock(state_->m);
            state_->stopped = true;
        }
        state_->changed.notify_all();
    }

    // The rows made since the last put, handed to the thread to write.
    void put(ctlword::rows& rows)
    {
        wait_until([](const state& s) { return !s.waiting; });
        {
            const std::lock_guard<std::mutex> lock(state_->m);
            rows.hand_over(state_->full);
            state_->waiting = true;
        }
        state_->changed.notify_all();
    }

    // Every row handed over written.
    void finish()
    {
        wait_until([](const state& s) { return !s.waiting && !s.writing; });
    }

private:
    struct state {
        int fd = -1;
        std::mutex m;
        std::condition_variable changed;
        ctlword::rows_detail::row_buffer full;  // rows to write, or the spare
        bool waiting = false;                   // full holds rows to write
        bool writing = false;
        bool stopped = false;
        int error = 0;

        void serve()
        {
            ctlword::rows_detail::row_buffer mine;
            std::unique_lock<std::mutex> lock(m);
            for (;;) {
                changed.wait(lock, [&] { return waiting || stopped; });
                if (stopped) {
                    return;
                }
                std::swap(mine, full);  // full holds the spare, written
                waiting = false;
                writing = true;
                changed.notify_all();
                lock.unlock();
                const int failed = written(mine.view());
                mine.clear();
                lock.lock();
                writing = false;
                error = failed;
                changed.notify_all();
                if (failed != 0) {
                    return;
                }
            }
        }

        // The bytes written whole; 0, or the errno of the write that failed.
        [[nodiscard]] int written(std::string_view bytes) const
        {
            while (!bytes.empty()) {
                const ssize_t n = ::write(fd, bytes.data(), bytes.size());
                if (n >= 0) {
                    bytes.remove_prefix(static_cast<std::size_t>(n));
                } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    pollfd ready{fd, POLLOUT, 0};  // a file set not to block
                    ::poll(&ready, 1, -1);
                } else if (errno != EINTR) {
                    return errno;
                }
            }
            return 0;
        }
    };

    // Waits, the interpreter let go, until done holds or a write failed;
    // a signal's handler (an interrupt's) is run meanwhile, and what it
    // raises raised from here.
    template <typename Done>
    void wait_until(const Done& done)
    {
        state& s = *state_;
        for (;;) {
            int failed = 0;
            {
                const py::gil_scoped_release unlocked;
                std::unique_lock<std::mutex> lock(s.m);
                s.changed.wait_for(lock, std::chrono::milliseconds(50),
                                   [&] { return s.error != 0 || done(s); });
                failed = s.error;
                if (failed == 0 && done(s)) {
                    return;
                }
            }
            if (failed != 0) {
                errno = failed;
                PyErr_SetFromErrno(PyExc_OSError);
                throw py::error_already_set();
            }
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
        }
    }

    std::shared_ptr<state> state_;
};

}  // namespace

// Each call that reads a chunk lets the interpreter go while it does, once
// its arguments are views: the other threads of the process (a Dask
// worker's own, which sample its stack every few milliseconds) go on meanwhile
// rather than making the reading stop to hand it over.
void bind_trace(py::module_& m)
{
    m.def(
        "_unfolded",
        [](const py::bytes& chunk, const std::vector<std::size_t>& places) {
            std::string room;
            std::vector<std::size_t> folds;
            ctlword::find::folded(std::string_view(chunk), room, folds);
            std::vector<std::size_t> out;
            out.reserve(places.size());
            for (const std::size_t place : places) {
                out.push_back(ctlword::find::unfolded(folds, place));
            }
            return out;
        },
        py::arg("chunk"), py::arg("places"),
        "Places in a chunk whose line ends CR LF were made LF, as places in the chunk itself.");
    m.def("_pcap_packets", &pcap_packets, py::arg("places"), py::arg("words"), py::arg("times"),
          "A capture's packets from the words and their places (seconds) or times (nanoseconds).");
    py::class_<vcd_changes>(
        m, "_VcdChanges", "A Value Change Dump's changes, written from the words and their times.")
        .def(py::init<>())
        .def("write", &vcd_changes::write, py::arg("words"), py::arg("times"))
        .def_property_readonly("time", &vcd_changes::time)
        .def_property_readonly("shared", &vcd_changes::shared);
    m.def("_common_runs", &common_runs, py::arg("a"), py::arg("b"),
          "The runs of words two arrays of words have in common, as diff aligns lines: "
          "(a_at, b_at, length) each, in order.");
    py::class_<row_writer>(m, "_RowWriter",
                           "The trace table's rows written to a file descriptor by a thread of "
                           "their own, each chunk's while the next is made.")
        .def(py::init<int>(), py::arg("fd"))
        .def("put", &row_writer::put, py::arg("rows"),
             "The rows made since the last put (or take) handed over, to be written.")
        .def("finish", &row_writer::finish, "Waits until every row handed over is written.");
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
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first, std::uint64_t at) {
                const std::string_view text(chunk);
                const py::gil_scoped_release unlocked;
                return r.lines(text, first, at);
            },
            py::arg("chunk"), py::arg("first"), py::arg("at") = 0)
        .def("found", &found, py::arg("texts"), py::arg("lines"),
             py::arg("offsets") = std::vector<std::uint64_t>{})
        .def(
            "found_after",
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first,
               const py::bytes& literal, const py::bytes& in_set, std::uint64_t at) {
                const std::string_view set(in_set);
                if (set.size() != 256) {
                    throw py::value_error("in_set must be 256 bytes");
                }
                const std::string_view text(chunk);
                const std::string_view bytes(literal);
                const py::gil_scoped_release unlocked;
                return r.found_after(text, first, bytes, set, at);
            },
            py::arg("chunk"), py::arg("first"), py::arg("literal"), py::arg("in_set"),
            py::arg("at") = 0)
        .def(
            "packed",
            [](ctlword::rows& r, const py::bytes& chunk, std::uint64_t first, bool big_endian) {
                const std::string_view bytes(chunk);
                const py::gil_scoped_release unlocked;
                r.packed(bytes, first, big_endian);
            },
            py::arg("chunk"), py::arg("first"), py::arg("big_endian"))
        .def_property_readonly("pending", &ctlword::rows::pending,
                               "The bytes of the rows made since the last take or hand-over.")
        .def("take",
             [](ctlword::rows& r) {
                 const std::string_view out = r.take();
                 return py::memoryview::from_memory(out.data(),
                                                    static_cast<py::ssize_t>(out.size()));
             })
        .def("keep", &ctlword::rows::keep, py::arg("offsets") = false)
        .def_property_readonly("keeps_offsets", &ctlword::rows::keeps_offsets)
        .def("take_kept",
             [](ctlword::rows& r) {
                 const ctlword::rows::kept k = r.take_kept();
                 const auto bytes_of = [](const auto& v) {
                     return py::bytes(reinterpret_cast<const char*>(v.data()),
                                      static_cast<py::ssize_t>(v.size() * sizeof(v[0])));
                 };
                 return py::make_tuple(bytes_of(k.places), bytes_of(k.words), bytes_of(k.offsets));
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
