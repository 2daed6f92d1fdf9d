// SPDX-License-Identifier: MIT
// ctlword for Python: the tool's own reader, split and report, and the
// decoder's layout and texts, as the extension module ctlword._ctlword.
// Nothing here holds a text or a field of its own: all of it comes from
// the table the tool is made from.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <ctlword/control_word.hpp>

#include "columns.hpp"
#include "field_named.hpp"
#include "hexval.hpp"
#include "prose.hpp"
#include "report.hpp"
#include "rows.hpp"
#include "source.hpp"
#include "trace.hpp"
#ifdef CTLWORD_PCRE2
#include "pattern.hpp"
#endif
#include "where.hpp"

#include <strings.h>
#include <unistd.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CTLWORD_AVX2 1
#endif

namespace py = pybind11;
namespace layout = ctlword::layout;
using ctlword::python::column_type;

namespace {

constexpr std::size_t field_count = layout::all.size();

std::string type_name(py::handle h)
{
    return py::str(py::type::handle_of(h).attr("__name__"));
}

// Whether Python takes the object as an integer: an int, or anything with
// __index__ (numpy's integers among them), but not a bool, which Python
// counts as an int, nor numpy's.
bool is_integer(py::handle h)
{
    const std::string name = type_name(h);
    return PyIndex_Check(h.ptr()) != 0 && PyBool_Check(h.ptr()) == 0 && name != "bool_" &&
           name != "bool";
}

// An integer from Python as an unsigned value no larger than max; what says
// what it is for errors.
std::uint32_t checked_int(py::handle h, std::uint32_t max, const std::string& what)
{
    if (!is_integer(h)) {
        throw py::type_error(what + " must be an int, not " + type_name(h));
    }
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(h.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0 || v < 0 || static_cast<unsigned long long>(v) > max) {
        throw py::value_error(what + " must be from 0 to " + std::to_string(max) + ", not " +
                              std::string(py::str(h)));
    }
    return static_cast<std::uint32_t>(v);
}

std::uint32_t word_of(py::handle h)
{
    return checked_int(h, 0xFFFFFFFFU, "the word");
}

std::string text_of(const ctlword::bit_field& f, std::uint32_t v)
{
    return std::string(f.texts.of(v & f.max()));
}

// The value of field i that a Python object gives: an int that fits, or the
// text of exactly one value.
std::uint32_t value_of(const ctlword::bit_field& f, py::handle h)
{
    const std::string name(f.name);
    if (!PyUnicode_Check(h.ptr())) {
        if (!is_integer(h)) {
            throw py::type_error(name +
                                 " must be an int, one of its names or one of its texts, not " +
                                 type_name(h));
        }
        return checked_int(h, f.max(), name);
    }
    const std::string text = py::str(h);
    // A value's short name first (it names one value), else its text, as
    // the conditions read them.
    const std::vector<std::uint32_t> named = ctlword::values_given(f, text);
    if (named.empty()) {
        throw py::value_error("no value of " + name + " has the name or the text '" + text + "'");
    }
    if (named.size() > 1) {
        throw py::value_error(name + ": '" + text + "' names the values " +
                              ctlword::prose::listed(named) + "; give one of them as a number");
    }
    return named[0];
}

// The word with the fields given by keyword put in place of its own.
std::uint32_t with_fields(std::uint32_t word, const py::kwargs& fields)
{
    for (const auto& [key, value] : fields) {
        const ctlword::bit_field& f = field_named(std::string(py::str(key)));
        word = (word & ~f.mask()) | f.put(value_of(f, value));
    }
    return word;
}

// One decoded word, as Python sees it.
struct word_view {
    ctlword::control_word w;

    explicit word_view(std::uint32_t word) : w(ctlword::split_control_word(word)) {}
};

std::string report_of(const ctlword::control_word& w)
{
    return std::string(format_report(w).view());
}

// The words of a buffer: where they are, how far apart, how many, and
// whether their bytes are in the other order than this machine's.
struct word_buffer {
    const unsigned char* bytes;
    std::ptrdiff_t stride;
    std::size_t n;
    bool swapped;
};

constexpr bool host_is_big_endian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A buffer of 32-bit unsigned integers, in any byte order its format says
// (array('I'), numpy's uint32, >u4 and <u4), or of bytes, whose order
// byteorder must say; one dimension either way.
word_buffer words_of(const py::buffer_info& in, const py::object& byteorder)
{
    std::string format = in.format;
    char order = '@';
    if (!format.empty() && std::string_view("@=<>!").find(format[0]) != std::string_view::npos) {
        order = format[0];
        format.erase(0, 1);
    }
    const auto n = in.ndim == 1 ? static_cast<std::size_t>(in.shape[0]) : 0;
    const auto* const bytes = static_cast<const unsigned char*>(in.ptr);
    if (in.ndim == 1 && in.itemsize == 1 && (format == "B" || format == "b" || format == "c")) {
        if (byteorder.is_none()) {
            throw py::type_error(
                R"(words is a buffer of bytes: say their order, byteorder="little" or "big")");
        }
        const std::string said = py::str(byteorder);
        if (said != "little" && said != "big") {
            throw py::value_error(R"(byteorder must be "little" or "big", not ")" + said + "\"");
        }
        if (in.strides[0] != 1 || n % 4 != 0) {
            throw py::value_error("words is " + std::to_string(n) +
                                  " bytes, not a whole number of 32-bit words");
        }
        return {bytes, 4, n / 4, (said == "big") != host_is_big_endian};
    }
    if (!byteorder.is_none()) {
        throw py::type_error("byteorder is for a buffer of bytes; the format of words, '" +
                             in.format + "', says their order itself");
    }
    if (in.ndim != 1 || in.itemsize != 4 || (format != "I" && format != "L")) {
        throw py::type_error("words must be a one-dimensional buffer of 32-bit unsigned integers "
                             "(array('I'), a numpy uint32 array) or of bytes, not one of format '" +
                             in.format + "' and " + std::to_string(in.ndim) + " dimensions");
    }
    const bool big =
        order == '>' || order == '!' || ((order == '@' || order == '=') && host_is_big_endian);
    return {bytes, in.strides[0], n, big != host_is_big_endian};
}

std::uint32_t swapped_bytes(std::uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00U) | ((w << 8) & 0xFF0000U) | (w << 24);
}

template <std::size_t... I>
constexpr std::array<const char*, field_count> typecodes(std::index_sequence<I...> /*fields*/)
{
    return {(sizeof(column_type<I>) == 1 ? "B" : sizeof(column_type<I>) == 2 ? "H" : "I")...};
}

#ifdef CTLWORD_AVX2
// Field I of n words into its column of bytes, 32 words a step with AVX2:
// shifted, masked and packed to bytes in order, one store of 32. Streamed
// past the cache where the run is far larger than it, so that no line of
// a column is read only to be written over.
template <std::size_t I>
__attribute__((target("avx2"))) void split_bytes_avx2(const std::uint32_t* in, std::uint8_t* out,
                                                      std::size_t n, bool stream)
{
    constexpr ctlword::bit_field f = layout::all[I];
    const __m256i max = _mm256_set1_epi32(static_cast<int>(f.max()));
    // packus packs each 128-bit half alone: the words' groups of four come
    // out as 0 4 1 5 2 6 3 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t k = 0;
    if (stream) {
        for (; k < n && reinterpret_cast<std::uintptr_t>(out + k) % 32 != 0; ++k) {
            out[k] = static_cast<std::uint8_t>(f.of(in[k]));
        }
    }
    for (; k + 32 <= n; k += 32) {
        // (The words' loads need no alignment: k steps as the column's does.)
        const auto* const at = reinterpret_cast<const __m256i*>(in + k);
        const __m256i a = _mm256_and_si256(_mm256_srli_epi32(_mm256_loadu_si256(at), f.low), max);
        const __m256i b =
            _mm256_and_si256(_mm256_srli_epi32(_mm256_loadu_si256(at + 1), f.low), max);
        const __m256i c =
            _mm256_and_si256(_mm256_srli_epi32(_mm256_loadu_si256(at + 2), f.low), max);
        const __m256i d =
            _mm256_and_si256(_mm256_srli_epi32(_mm256_loadu_si256(at + 3), f.low), max);
        const __m256i low = _mm256_packus_epi32(a, b);
        const __m256i high = _mm256_packus_epi32(c, d);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
        auto* const to = reinterpret_cast<__m256i*>(out + k);
        if (stream) {
            _mm256_stream_si256(to, bytes);
        } else {
            _mm256_storeu_si256(to, bytes);
        }
    }
    for (; k < n; ++k) {
        out[k] = static_cast<std::uint8_t>(f.of(in[k]));
    }
}

bool has_avx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Field I of the words from `at` to `at + n` into its column; each field's
// extraction is expanded at compile time, as in the tool's own split. The
// words are read whole where they lie next to each other, as they mostly do.
template <std::size_t I>
void split_column(const word_buffer& words, void* column, std::size_t at, std::size_t n,
                  bool stream)
{
    constexpr ctlword::bit_field f = layout::all[I];
    auto* const out = static_cast<column_type<I>*>(column) + at;
    if (words.stride == sizeof(std::uint32_t) && !words.swapped) {
        const auto* const in = reinterpret_cast<const std::uint32_t*>(words.bytes) + at;
#ifdef CTLWORD_AVX2
        if constexpr (std::is_same_v<column_type<I>, std::uint8_t>) {
            if (has_avx2()) {
                split_bytes_avx2<I>(in, out, n, stream);
                return;
            }
        }
#endif
        for (std::size_t k = 0; k < n; ++k) {
            out[k] = static_cast<column_type<I>>(f.of(in[k]));
        }
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t word = 0;
        std::memcpy(&word, words.bytes + static_cast<std::ptrdiff_t>(at + k) * words.stride,
                    sizeof word);
        out[k] = static_cast<column_type<I>>(f.of(words.swapped ? swapped_bytes(word) : word));
    }
}

// Every field of the words from begin to end, one pass over them: a block
// at a time, small enough to stay in the cache while each field takes its
// part.
constexpr std::size_t split_block = 4096;
template <std::size_t... I>
void split_range(const word_buffer& words, const std::array<void*, field_count>& columns,
                 std::size_t begin, std::size_t end, bool stream,
                 std::index_sequence<I...> /*fields*/)
{
    for (std::size_t at = begin; at < end; at += split_block) {
        const std::size_t n = std::min(split_block, end - at);
        (split_column<I>(words, columns[I], at, n, stream), ...);
    }
#ifdef CTLWORD_AVX2
    if (stream) {
        _mm_sfence();  // the streamed stores seen before the run is said done
    }
#endif
}

// The threads a long run is split by: as many as there are cores, up to
// 16, or as OMP_NUM_THREADS says, as numeric libraries take it (Dask's
// workers, each a process of its own, are started with it set to 1).
std::size_t split_threads()
{
    const char* const given = std::getenv("OMP_NUM_THREADS");  // NOLINT(concurrency-mt-unsafe)
    if (given != nullptr && *given != '\0') {
        char* end = nullptr;
        const unsigned long n = std::strtoul(given, &end, 10);
        if (*end == '\0' && n > 0) {
            return std::min<std::size_t>(n, 16);
        }
    }
    return std::min(16U, std::max(1U, std::thread::hardware_concurrency()));
}

// Whether the kept threads wait a while awake after a run, as OpenMP's do
// unless OMP_WAIT_POLICY is passive: waking a thread asleep takes 50 us to
// well over 100 us here, what splitting a million words takes all told.
bool spin_allowed()
{
    const char* const policy = std::getenv("OMP_WAIT_POLICY");  // NOLINT(concurrency-mt-unsafe)
    return policy == nullptr || strcasecmp(policy, "passive") != 0;
}

// Waits awake while waiting() holds, for up to half a millisecond: a run
// that follows soon, as runs over a log's chunks do, finds the threads
// awake, and a run's caller sees its threads done as they finish.
template <typename Waiting>
void spin_while(const Waiting& waiting)
{
    static const bool allowed = spin_allowed();
    if (!allowed) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    while (waiting() && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
}

// The threads that split long runs, started once and kept: a thread costs
// some 20-30 us to start, what splitting 100,000 words costs, so a run of
// a million words started its own threads for half its time. Each run's
// parts are taken in turn by the threads and by the caller, which does
// them all itself where another run has the threads (fields_of runs
// without the interpreter, so two may run at once). A child process
// forked from this one has none of the threads: it starts its own.
class split_pool {
public:
    // The pool of this process, made at its first long run.
    static split_pool& get()
    {
        static std::mutex making;
        static split_pool* pool = nullptr;
        const std::lock_guard<std::mutex> lock(making);
        if (pool == nullptr || pool->owner_ != getpid()) {
            pool = new split_pool(split_threads() - 1);  // kept to the end, as its threads are
        }
        return *pool;
    }

    [[nodiscard]] std::size_t threads() const { return helpers_; }

    // part(p) for each p below parts, the caller taking its share.
    void run(std::size_t parts, const std::function<void(std::size_t)>& part)
    {
        const std::unique_lock<std::mutex> mine(running_, std::try_to_lock);
        if (!mine.owns_lock() || helpers_ == 0) {
            for (std::size_t p = 0; p < parts; ++p) {
                part(p);
            }
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_);
            job_ = &part;
            parts_ = parts;
            next_.store(0);
            done_.store(0);
            ++round_;
            announced_.store(round_, std::memory_order_release);
        }
        wake_.notify_all();
        take(part);
        spin_while([&] { return !finished(); });
        std::unique_lock<std::mutex> lock(m_);
        // Every part done, and every thread that took up this run out of
        // it: one that woke late still holds part, which goes on return.
        finished_.wait(lock, [&] { return finished(); });
        job_ = nullptr;
    }

private:
    explicit split_pool(std::size_t helpers) : owner_(getpid())
    {
        for (std::size_t k = 0; k < helpers; ++k) {
            try {
                std::thread(&split_pool::serve, this).detach();
                ++helpers_;
            } catch (const std::system_error&) {
                break;  // the caller and those started split it all
            }
        }
    }

    [[nodiscard]] bool finished() const
    {
        return done_.load(std::memory_order_acquire) == parts_ &&
               busy_.load(std::memory_order_acquire) == 0;
    }

    // Parts taken until none is left, each counted done once its columns
    // are written.
    void take(const std::function<void(std::size_t)>& part)
    {
        for (std::size_t p = next_.fetch_add(1); p < parts_; p = next_.fetch_add(1)) {
            part(p);
            done_.fetch_add(1, std::memory_order_release);
        }
    }

    void serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            spin_while([&] { return announced_.load(std::memory_order_acquire) == seen; });
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [&] { return round_ != seen && job_ != nullptr; });
            seen = round_;
            const std::function<void(std::size_t)>& part = *job_;
            busy_.fetch_add(1);
            lock.unlock();
            take(part);
            lock.lock();
            // Left under the lock, which the caller's last look takes: it
            // cannot miss the one that finishes the run.
            busy_.fetch_sub(1, std::memory_order_release);
            if (finished()) {
                finished_.notify_one();
            }
        }
    }

    pid_t owner_;
    std::size_t helpers_ = 0;
    std::mutex running_;  // one run at a time has the threads
    std::mutex m_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t parts_ = 0;
    std::uint64_t round_ = 0;
    std::atomic<std::uint64_t> announced_{0};  // round_, for the threads awake to see
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};  // this run's parts written
    std::atomic<std::size_t> busy_{0};  // the threads in this run's take
};

// Every field of every word. A long run is split by several threads at
// once, each its own part of every column, so that the columns' new pages
// are touched and filled by as many cores as there are: the writing, not
// the splitting, is what a long run costs. A run far larger than the cache
// is streamed past it.
template <std::size_t... I>
void split_columns(const word_buffer& words, const std::array<void*, field_count>& columns,
                   std::index_sequence<I...> fields)
{
    constexpr std::size_t alone = std::size_t{1} << 16U;
    constexpr std::size_t streamed = std::size_t{1} << 23U;
    const bool stream = words.n >= streamed;
    if (words.n < alone) {
        split_range(words, columns, 0, words.n, stream, fields);
        return;
    }
    split_pool& pool = split_pool::get();
    const std::size_t parts = std::min(4 * (pool.threads() + 1), words.n / (alone / 2));
    const std::size_t per = (words.n / parts + split_block - 1) / split_block * split_block;
    pool.run(parts, [&](std::size_t p) {
        split_range(words, columns, std::min(p * per, words.n), std::min((p + 1) * per, words.n),
                    stream, fields);
    });
}

// The columns a caller made (out=), each checked to be what fields_of
// would make: a writable run of as many unsigned integers as there are
// words, each of its field's size.
std::array<py::buffer_info, field_count> given_columns(const py::dict& out, std::size_t n)
{
    constexpr auto codes = typecodes(std::make_index_sequence<field_count>{});
    std::array<py::buffer_info, field_count> views;
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::string name(layout::all[i].name);
        if (!out.contains(name)) {
            throw py::value_error("out has no column " + name +
                                  ": give one for each field, as fields_of makes them");
        }
        const char code = codes[i][0];
        const std::size_t size = code == 'B' ? 1 : code == 'H' ? 2 : 4;
        std::string refused = "out's " + name;
        refused += " is not a writable run of " + std::to_string(n);
        refused += " unsigned integers of " + std::to_string(size);
        refused += size == 1 ? " byte" : " bytes";
        py::buffer_info view;
        try {
            view = py::buffer(out[py::str(name)]).request(true);
        } catch (const py::error_already_set&) {
            throw py::type_error(refused);
        }
        const std::string format = view.format;
        const bool fits = view.ndim == 1 && static_cast<std::size_t>(view.shape[0]) == n &&
                          static_cast<std::size_t>(view.itemsize) == size &&
                          static_cast<std::size_t>(view.strides[0]) == size &&
                          format.find_first_of("BHIL") != std::string::npos &&
                          format.find_first_of("<>!") == std::string::npos;
        if (!fits) {
            throw py::type_error(refused + " in the machine's order");
        }
        views[i] = std::move(view);
    }
    return views;
}

// Each field's column for a buffer of words: numpy arrays for a numpy
// array, arrays of the array module for anything else; or the columns a
// caller made and keeps (out), filled and given back.
py::dict fields_of(const py::buffer& words, const py::object& byteorder, const py::object& given)
{
    const py::buffer_info in = words.request();
    const word_buffer from = words_of(in, byteorder);
    if (!given.is_none()) {
        if (!py::isinstance<py::dict>(given)) {
            throw py::type_error("out must be a dict of columns, as fields_of makes them, not " +
                                 type_name(given));
        }
        auto out = py::reinterpret_borrow<py::dict>(given);
        std::array<py::buffer_info, field_count> views = given_columns(out, from.n);
        std::array<void*, field_count> columns{};
        for (std::size_t i = 0; i < field_count; ++i) {
            columns[i] = views[i].ptr;
        }
        const py::gil_scoped_release unlocked;
        split_columns(from, columns, std::make_index_sequence<field_count>{});
        return out;
    }
    constexpr auto codes = typecodes(std::make_index_sequence<field_count>{});
    const bool numpy =
        py::str(py::type::handle_of(words).attr("__module__")).cast<std::string>() == "numpy";
    const py::object make = numpy ? py::module_::import("numpy").attr("empty") : py::object{};
    const py::object array = numpy ? py::object{} : py::module_::import("array").attr("array");
    py::dict out;
    std::array<py::buffer_info, field_count> views;
    std::array<void*, field_count> columns{};
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::string code = codes[i];
        const py::object column = numpy ? make(from.n, code == "B"   ? "uint8"
                                                       : code == "H" ? "uint16"
                                                                     : "uint32")
                                        : array(code, py::make_tuple(0)).attr("__mul__")(from.n);
        views[i] = py::buffer(column).request(true);
        columns[i] = views[i].ptr;
        out[py::str(std::string(layout::all[i].name))] = column;
    }
    // The columns are new and held by no one else yet, so they are filled
    // without the interpreter.
    const py::gil_scoped_release unlocked;
    split_columns(from, columns, std::make_index_sequence<field_count>{});
    return out;
}

std::string to_text(py::handle text)
{
    if (PyBytes_Check(text.ptr())) {
        return py::reinterpret_borrow<py::bytes>(text);
    }
    if (PyUnicode_Check(text.ptr())) {
        // As Python hands a program's arguments over: UTF-8, with any byte
        // that is not taken back to itself.
        const auto encoded =
            py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(text.ptr()));
        if (!encoded) {
            throw py::error_already_set();
        }
        return std::string(py::bytes(encoded));
    }
    throw py::type_error("the text must be str or bytes, not " + type_name(text));
}

void bind_fields(py::module_& m)
{
    py::class_<ctlword::bit_field>(m, "Field", "One field of the word, from the decoder's table.")
        .def_property_readonly(
            "name", [](const ctlword::bit_field& f) { return std::string(f.name); },
            "The field's name, as the report and the record name it.")
        .def_readonly("low", &ctlword::bit_field::low, "The field's lowest bit.")
        .def_readonly("width", &ctlword::bit_field::width, "How many bits the field has.")
        .def_property_readonly("mask", &ctlword::bit_field::mask, "The field's bits, in place.")
        .def_property_readonly("max", &ctlword::bit_field::max, "The field's largest value.")
        .def_property_readonly(
            "about", [](const ctlword::bit_field& f) { return std::string(f.about); },
            "What the field selects, in a few words.")
        .def_property_readonly(
            "two_way", [](const ctlword::bit_field& f) { return !f.texts.is_table(); },
            "True for a field named by a yes-or-no test (any value but 0 is set).")
        .def_property_readonly(
            "texts",
            [](const ctlword::bit_field& f) {
                py::tuple texts(f.values());
                for (std::uint32_t v = 0; v <= f.max(); ++v) {
                    texts[v] = text_of(f, v);
                }
                return texts;
            },
            "The text of each value, as the report prints it: texts[value].")
        .def_property_readonly(
            "names",
            [](const ctlword::bit_field& f) {
                py::dict names;
                for (const ctlword::value_record& v : f.lines) {
                    if (v.named()) {
                        names[py::str(std::string(v.name))] = v.value;
                    }
                }
                return names;
            },
            "Each named value by its short name: {name: value}.")
        .def_property_readonly(
            "reserved",
            [](const ctlword::bit_field& f) {
                py::list values;
                for (std::uint32_t v = 0; v <= f.max(); ++v) {
                    if (f.is_reserved(v)) {
                        values.append(v);
                    }
                }
                return py::tuple(values);
            },
            "The values the engine gives no meaning, lowest first.")
        // A field pickles and copies as its name: it is one of FIELDS.
        .def(py::pickle(
            [](const ctlword::bit_field& f) { return py::make_tuple(std::string(f.name)); },
            [](const py::tuple& state) { return field_named(state[0].cast<std::string>()); }))
        .def(
            "__eq__",
            [](const ctlword::bit_field& f, py::handle other) -> py::object {
                if (!py::isinstance<ctlword::bit_field>(other)) {
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                }
                return py::bool_(f.name == other.cast<const ctlword::bit_field&>().name);
            },
            py::is_operator())
        .def("__hash__",
             [](const ctlword::bit_field& f) { return py::hash(py::str(std::string(f.name))); })
        .def("__repr__", [](const ctlword::bit_field& f) {
            return "Field(" + std::string(f.name) + ", low=" + std::to_string(f.low) +
                   ", width=" + std::to_string(f.width) + ")";
        });

    py::tuple table(field_count);
    for (std::size_t i = 0; i < field_count; ++i) {
        table[i] = py::cast(layout::all[i], py::return_value_policy::reference);
    }
    m.attr("FIELDS") = table;
    m.attr("RESERVED_MASK") = layout::reserved;
}

using word_class = py::class_<word_view>;

// The word and one attribute for each field.
void bind_word_fields(word_class& word)
{
    word.def(py::init([](py::handle w) { return word_view(word_of(w)); }), py::arg("word"),
             "Decodes a word, an int from 0 to 0xffffffff.")
        .def_property_readonly(
            "word", [](const word_view& x) { return x.w.word; }, "The whole word.");
    for (const ctlword::bit_field& f : layout::all) {
        const std::string doc = std::string(f.about) + " (" + std::to_string(f.width) +
                                (f.width == 1 ? " bit" : " bits") + " from bit " +
                                std::to_string(f.low) + ").";
        word.def_property_readonly(
            std::string(f.name).c_str(),
            [member = f.value](const word_view& x) { return x.w.*member; }, doc.c_str());
    }
}

// What the report says of the word, and what it does not.

// The reserved bits (in no field) set in a word, lowest first.
py::list reserved_bits_of(std::uint32_t word)
{
    py::list set;
    for (const unsigned bit : ctlword::rows_detail::reserved_list) {
        if (((word >> bit) & 1U) != 0) {
            set.append(bit);
        }
    }
    return set;
}

// The word's own members of the trace table's JSON row, as json.loads
// gives them from a row the row maker made: the word, each field's value and
// text (and "reserved": true on a reserved value), and the reserved bits
// that are set. Every key and text is made once, and shared by each dict.
py::dict word_dict(const ctlword::control_word& w)
{
    struct made {
        py::str word = py::str(std::string(ctlword::row::word.name));
        py::str value = py::str("value");
        py::str text = py::str("text");
        py::str reserved = py::str(std::string(ctlword::row::reserved));
        py::str reserved_bits = py::str(std::string(ctlword::row::reserved_bits.name));
        std::array<py::str, field_count> names;
        std::array<std::vector<py::str>, field_count> texts;
        made()
        {
            for (std::size_t i = 0; i < field_count; ++i) {
                const ctlword::bit_field& f = layout::all[i];
                names[i] = py::str(std::string(f.name));
                for (std::uint32_t v = 0; v <= f.max(); ++v) {
                    texts[i].emplace_back(std::string(f.texts.of(v)));
                }
            }
        }
    };
    // Kept for the interpreter's life, as the module is.
    static const made& keys = *new made();
    py::dict out;
    out[keys.word] = py::int_(w.word);
    for (std::size_t i = 0; i < field_count; ++i) {
        const ctlword::bit_field& f = layout::all[i];
        const std::uint32_t v = f.of(w);
        py::dict member;
        member[keys.value] = py::int_(v);
        member[keys.text] = keys.texts[i][v];
        if (f.is_reserved(v)) {
            member[keys.reserved] = py::bool_(true);
        }
        out[keys.names[i]] = std::move(member);
    }
    if ((w.word & layout::reserved) != 0) {
        out[keys.reserved_bits] = reserved_bits_of(w.word);
    }
    return out;
}

void bind_word_reading(word_class& word)
{
    word.def(
            "text",
            [](const word_view& x, const std::string& name) {
                const ctlword::bit_field& f = field_named(name);
                return text_of(f, f.of(x.w));
            },
            py::arg("name"), "The text the report gives the field's value.")
        .def(
            "report", [](const word_view& x) { return report_of(x.w); },
            "The tool's report of the word, byte for byte.")
        .def_property_readonly(
            "warns", [](const word_view& x) { return ctlword::warns(x.w); },
            "True when the report warns (warnings gives what it says).")
        .def_property_readonly(
            "warnings",
            [](const word_view& x) {
                py::list texts;
                for (const ctlword::warning& rule : layout::warnings) {
                    if (rule.fires(x.w)) {
                        texts.append(std::string(rule.text));
                    }
                }
                return py::tuple(texts);
            },
            "The warnings the report gives the word, the text of each, in the table's order.")
        .def_property_readonly(
            "reserved",
            [](const word_view& x) {
                py::list names;
                for (const ctlword::bit_field& f : layout::all) {
                    if (f.is_reserved(x.w.*f.value)) {
                        names.append(std::string(f.name));
                    }
                }
                return py::tuple(names);
            },
            "The names of the fields whose value is reserved, lowest bit first.")
        .def_property_readonly(
            "reserved_bits",
            [](const word_view& x) { return py::tuple(reserved_bits_of(x.w.word)); },
            "The reserved bits (in no field) that are set, lowest first.")
        .def(
            "to_dict", [](const word_view& x) { return word_dict(x.w); },
            "The word and each field's value and text, ready for json.dumps.");
}

// A word made from another, compared with one, and shown.
void bind_word_comparing(word_class& word)
{
    word.def(
            "replace",
            [](const word_view& x, const py::kwargs& fields) {
                return word_view(with_fields(x.w.word, fields));
            },
            "A word with the fields given (by value or by text) in place of these; every other "
            "bit, the reserved ones included, stays.")
        .def(
            "diff",
            [](const word_view& x, py::handle with) {
                // A Word or an int word, as decode takes it.
                const ctlword::control_word other =
                    py::isinstance<word_view>(with) ? with.cast<const word_view&>().w
                                                    : ctlword::split_control_word(word_of(with));
                py::list names;
                for (const ctlword::bit_field& f : layout::all) {
                    if (x.w.*f.value != other.*f.value) {
                        names.append(std::string(f.name));
                    }
                }
                return py::tuple(names);
            },
            py::arg("other"),
            "The names of the fields whose values differ from other's (a Word or an int), lowest "
            "bit first.")
        .def(
            "__eq__",
            [](const word_view& x, py::handle other) -> py::object {
                if (!py::isinstance<word_view>(other)) {
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                }
                return py::bool_(x.w.word == other.cast<const word_view&>().w.word);
            },
            py::is_operator())
        .def("__hash__", [](const word_view& x) { return py::hash(py::int_(x.w.word)); })
        // A word pickles and copies as the word itself.
        .def(py::pickle([](const word_view& x) { return py::make_tuple(x.w.word); },
                        [](const py::tuple& state) { return word_view(word_of(state[0])); }))
        .def("__repr__", [](const word_view& x) {
            std::string out = "Word(" + ctlword::prose::hex_literal(x.w.word);
            for (const ctlword::bit_field& f : layout::all) {
                out += ", " + std::string(f.name) + "=" + std::to_string(x.w.*f.value);
            }
            return out + ")";
        });
}

void bind_word(py::module_& m)
{
    word_class word(m, "Word", "A decoded word: the word itself and one int attribute per field.");
    bind_word_fields(word);
    bind_word_reading(word);
    bind_word_comparing(word);
}

void bind_functions(py::module_& m)
{
    m.def(
        "decode", [](py::handle w) { return word_view(word_of(w)); }, py::arg("word"),
        "Decodes a word, an int from 0 to 0xffffffff, into a Word.");
    m.def(
        "encode", [](const py::kwargs& fields) { return with_fields(0, fields); },
        "The word with each field given by keyword, by value or by its text, and every other bit "
        "0.");
    m.def(
        "report", [](py::handle w) { return report_of(ctlword::split_control_word(word_of(w))); },
        py::arg("word"), "The tool's report of the word, byte for byte, lines ending in \\n.");
    m.def(
        "read_hexval", [](py::handle text) { return read_hexval(to_text(text).c_str()); },
        py::arg("text"),
        "Reads text as the tool reads its argument: strtoul's base-16 rules, held at 32 bits.");
    m.def("fields_of", &fields_of, py::arg("words"), py::kw_only(),
          py::arg("byteorder") = py::none(), py::arg("out") = py::none(),
          "Each field's values for a buffer of 32-bit unsigned words, as a dict of arrays, one "
          "per field in layout order; the interpreter is released while it runs.");
}

// One column of fields_of: a one-dimensional buffer of unsigned integers
// of 1, 2 or 4 bytes.
struct column {
    py::buffer_info info;

    [[nodiscard]] std::uint32_t at(std::size_t k) const
    {
        const auto* p = static_cast<const unsigned char*>(info.ptr) +
                        static_cast<std::ptrdiff_t>(k) * info.strides[0];
        std::uint32_t v = 0;
        if (info.itemsize == 1) {
            v = *p;
        } else if (info.itemsize == 2) {
            std::uint16_t h = 0;
            std::memcpy(&h, p, 2);
            v = h;
        } else {
            std::memcpy(&v, p, 4);
        }
        return v;
    }
};

// Where the condition holds, row by row, as a numpy bool array where the
// rows are numpy's, else a list of bools.
template <class Holds>
py::object mask_made(std::size_t n, bool numpy, const Holds& holds)
{
    py::object out = numpy ? py::module_::import("numpy").attr("zeros")(n, "bool")
                           : py::object(py::bytearray(std::string(n, '\0')));
    py::buffer_info into = py::buffer(out).request(true);
    auto* bytes = static_cast<unsigned char*>(into.ptr);
    for (std::size_t k = 0; k < n; ++k) {
        bytes[k] = holds(k) ? 1 : 0;
    }
    if (numpy) {
        return out;
    }
    py::list flags;
    for (std::size_t k = 0; k < n; ++k) {
        flags.append(py::bool_(bytes[k] != 0));
    }
    return std::move(flags);
}

// Where the condition holds for each of a buffer of words, read as
// fields_of reads them.
py::object mask_of_words(const ctlword::condition& c, const py::object& words,
                         const py::object& byteorder)
{
    const py::buffer_info in = py::buffer(words).request();
    const word_buffer from = words_of(in, byteorder);
    return mask_made(from.n, py::hasattr(words, "dtype"), [&](std::size_t k) {
        std::uint32_t word = 0;
        std::memcpy(&word, from.bytes + static_cast<std::ptrdiff_t>(k) * from.stride, sizeof word);
        return c(ctlword::split_control_word(from.swapped ? swapped_bytes(word) : word));
    });
}

// Where the condition holds, for fields_of's columns: a row's word is its
// fields' values put together. The columns hold no reserved bit, so a
// condition that reads them is refused: the words themselves tell.
py::object mask_of(const ctlword::condition& c, const py::object& given,
                   const py::object& byteorder)
{
    if (!py::isinstance<py::dict>(given)) {
        return mask_of_words(c, given, byteorder);
    }
    if (c.reads_reserved_bits()) {
        throw py::value_error("reserved reads the reserved bits, which fields_of's columns do not "
                              "hold: give mask the words themselves");
    }
    const auto columns = py::reinterpret_borrow<py::dict>(given);
    std::vector<column> cols;
    std::size_t n = 0;
    for (const ctlword::bit_field& f : layout::all) {
        const py::str name(std::string(f.name));
        if (!columns.contains(name)) {
            throw py::value_error("the columns have no " + std::string(f.name) +
                                  ": give them as fields_of gives them");
        }
        py::buffer_info info = py::buffer(columns[name]).request();
        const std::string format = info.format;
        if (info.ndim != 1 || (info.itemsize != 1 && info.itemsize != 2 && info.itemsize != 4) ||
            format.find_first_of("BHIL") == std::string::npos) {
            throw py::type_error("the column " + std::string(f.name) +
                                 " is not one fields_of gives: one dimension of unsigned integers");
        }
        const auto size = static_cast<std::size_t>(info.shape[0]);
        if (!cols.empty() && size != n) {
            throw py::value_error("the columns are not all as long as " +
                                  std::string(layout::all[0].name) + "'s");
        }
        n = size;
        cols.push_back({std::move(info)});
    }
    const bool numpy = py::hasattr(columns[py::str(std::string(layout::all[0].name))], "dtype");
    return mask_made(n, numpy, [&](std::size_t k) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            word |= layout::all[i].put(cols[i].at(k) & layout::all[i].max());
        }
        return c(ctlword::split_control_word(word));
    });
}

void bind_where(py::module_& m)
{
    py::class_<ctlword::condition>(
        m, "Where",
        "A condition on a word's fields, as python3 -m ctlword --where takes "
        "it: comparisons of fields with values by number, name or text, warns and "
        "reserved, with and, or, not and parentheses.")
        .def(py::init([](const std::string& text) {
                 std::string error;
                 ctlword::condition c = ctlword::condition::parse(text, error);
                 if (!error.empty()) {
                     throw py::value_error(error);
                 }
                 return c;
             }),
             py::arg("condition"))
        .def(
            "__call__",
            [](const ctlword::condition& c, py::handle w) {
                if (py::isinstance<word_view>(w)) {
                    return c(w.cast<const word_view&>().w);
                }
                return c(ctlword::split_control_word(word_of(w)));
            },
            py::arg("word"), "True when the condition holds for the word (a Word or an int).")
        .def("mask", &mask_of, py::arg("columns"), py::kw_only(), py::arg("byteorder") = py::none(),
             "Where the condition holds, row by row, for fields_of's columns or for the words "
             "themselves (as fields_of takes them, byteorder for bytes): a numpy bool array for "
             "numpy ones, else a list of bools. The columns hold no reserved bit: a condition "
             "that reads them (reserved) takes the words.");
}

}  // namespace

PYBIND11_MODULE(_ctlword, m)
{
    m.doc() = "The drawing-control word, through the ctlword tool's own C++.";
    m.attr("__version__") = CTLWORD_VERSION;
    bind_fields(m);
    bind_word(m);
    bind_functions(m);
    bind_trace(m);
    bind_where(m);
    bind_source(m);
#ifdef CTLWORD_PCRE2
    bind_pattern(m);
#endif
}
