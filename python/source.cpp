// SPDX-License-Identifier: MIT
// The language server's reading of a driver's source, where it is most of
// the server's time: where the lines start, and, with PCRE2, where the
// words are when no pattern says so (the expressions of the C header's
// PUT macros, the values those take, and the literals on the lines that
// name one of the header's macros or a control_word).
//
// The words are found with the server's own regular expressions, which
// are Python's re, matched by PCRE2 over the text with each character past
// ASCII told by what re takes it for: a word character, a space or
// neither (classed: one byte each, at the same place). PCRE2's tables are
// made to read those bytes so, and \x1c-\x1f as the spaces re takes them
// for: over such a text both engines read the server's patterns alike.
#include "source.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef CTLWORD_PCRE2
#include "pcre2.hpp"
#endif

namespace py = pybind11;
#ifdef CTLWORD_PCRE2
namespace pcre2 = ctlword::python::pcre2;
#endif

namespace {

// What a character past ASCII stands as in a classed text.
constexpr unsigned char word_byte = 0x80;
constexpr unsigned char space_byte = 0x81;
constexpr unsigned char other_byte = 0x82;

// Where each line after a line feed starts in text, which stands at at.
template <typename Unit>
py::list feeds_in(const Unit* text, std::size_t n, std::size_t at)
{
    py::list out;
    for (std::size_t k = 0; k < n; ++k) {
        if (text[k] == Unit{'\n'}) {
            out.append(at + k + 1);
        }
    }
    return out;
}

py::list feeds(const py::str& text, std::size_t at)
{
    PyObject* o = text.ptr();
    const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    switch (PyUnicode_KIND(o)) {
    case PyUnicode_1BYTE_KIND: {
        // memchr's pace: most of a source's bytes are no line feed.
        const auto* bytes = static_cast<const char*>(PyUnicode_DATA(o));
        py::list out;
        for (const char* p = bytes;
             (p = static_cast<const char*>(
                  std::memchr(p, '\n', n - static_cast<std::size_t>(p - bytes)))) != nullptr;
             ++p) {
            out.append(at + static_cast<std::size_t>(p - bytes) + 1);
        }
        return out;
    }
    case PyUnicode_2BYTE_KIND:
        return feeds_in(PyUnicode_2BYTE_DATA(o), n, at);
    default:
        return feeds_in(PyUnicode_4BYTE_DATA(o), n, at);
    }
}

// text[:start] + new + text[end:], made at once where both are ASCII (an
// edit of a long source, where each slice would be a copy of its own);
// None for Python to make it otherwise.
py::object spliced(const py::str& text, std::size_t start, std::size_t end, const py::str& new_)
{
    PyObject* a = text.ptr();
    PyObject* b = new_.ptr();
    const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(a));
    if (PyUnicode_IS_ASCII(a) == 0 || PyUnicode_IS_ASCII(b) == 0 || start > end || end > n) {
        return py::none();
    }
    const auto m = static_cast<std::size_t>(PyUnicode_GET_LENGTH(b));
    PyObject* out = PyUnicode_New(static_cast<Py_ssize_t>(n - (end - start) + m), 0x7f);
    if (out == nullptr) {
        throw py::error_already_set();
    }
    auto* to = static_cast<char*>(PyUnicode_DATA(out));
    const auto* from = static_cast<const char*>(PyUnicode_DATA(a));
    std::memcpy(to, from, start);
    std::memcpy(to + start, PyUnicode_DATA(b), m);
    std::memcpy(to + start + m, from + end, n - end);
    return py::reinterpret_steal<py::object>(out);
}

// The process's freed memory kept for its next use, where the C library
// says how: a long source's text is made anew at each edit, and memory the
// system hands out fresh costs a fault a page at first touch (some 1,700
// for a text of 7 MB, most of a keystroke's time), where memory freed and
// kept costs none. Up to 64 MiB a block, and 128 MiB kept free.
void keep_freed_memory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

// values[start:], each moved by shift: the places after an edit.
py::list shifted(const py::list& values, std::size_t start, Py_ssize_t shift)
{
    const auto n = static_cast<std::size_t>(PyList_GET_SIZE(values.ptr()));
    py::list out(start < n ? n - start : 0);
    for (std::size_t k = start; k < n; ++k) {
        const Py_ssize_t v =
            PyLong_AsSsize_t(PyList_GET_ITEM(values.ptr(), static_cast<Py_ssize_t>(k)));
        if (v == -1 && PyErr_Occurred() != nullptr) {
            throw py::error_already_set();
        }
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(k - start),
                        PyLong_FromSsize_t(v + shift));
    }
    return out;
}

// The text classed: ASCII as it is, every other character as the byte of
// its class, told by the functions re itself tells \w and \s by.
py::bytes classed(const py::str& text)
{
    PyObject* o = text.ptr();
    const auto n = static_cast<std::size_t>(PyUnicode_GET_LENGTH(o));
    const int kind = PyUnicode_KIND(o);
    const void* data = PyUnicode_DATA(o);
    std::string out(n, '\0');
    for (std::size_t k = 0; k < n; ++k) {
        const Py_UCS4 c = PyUnicode_READ(kind, data, k);
        out[k] = static_cast<char>(c < 0x80                     ? c
                                   : Py_UNICODE_ISALNUM(c) != 0 ? word_byte
                                   : Py_UNICODE_ISSPACE(c) != 0 ? space_byte
                                                                : other_byte);
    }
    return {out};
}

#ifdef CTLWORD_PCRE2

// What re takes for a space and for a word character, in a classed text.
bool is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f) || c == space_byte;
}
bool is_word(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == word_byte;
}

std::string_view rstripped(std::string_view s)
{
    while (!s.empty() && is_space(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}
std::string_view lstripped(std::string_view s)
{
    while (!s.empty() && is_space(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    return s;
}

// PCRE2's character tables for a classed text: those of the C locale,
// with the bytes it reads otherwise than re (by the layout pcre2api
// gives them: case tables, class bitmaps, then each byte's types).
class tables {
public:
    tables()
    {
        const unsigned char* made = pcre2_maketables(nullptr);
        if (made == nullptr) {
            throw std::bad_alloc();
        }
        std::memcpy(bytes_.data(), made, bytes_.size());
        pcre2_maketables_free(nullptr, made);
        constexpr std::size_t bits = 512;  // after the two case tables
        constexpr std::size_t space = 0;   // each class's 32-byte bitmap
        constexpr std::size_t word = 160;
        constexpr std::size_t types = bits + 320;
        constexpr unsigned char type_space = 0x01;
        constexpr unsigned char type_word = 0x10;
        for (unsigned c = 0x80; c <= 0xff; ++c) {
            set(bits + space, c, false);
            set(bits + word, c, false);
            bytes_[types + c] = 0;
        }
        for (const unsigned c : {0x1cU, 0x1dU, 0x1eU, 0x1fU, unsigned{space_byte}}) {
            set(bits + space, c, true);
            bytes_[types + c] |= type_space;
        }
        set(bits + word, word_byte, true);
        bytes_[types + word_byte] |= type_word;
    }
    [[nodiscard]] const unsigned char* get() const { return bytes_.data(); }

private:
    void set(std::size_t map, unsigned c, bool on)
    {
        const auto bit = static_cast<unsigned char>(1U << (c % 8));
        unsigned char& b = bytes_[map + c / 8];
        b = static_cast<unsigned char>(on ? b | bit : b & ~bit);
    }
    std::array<unsigned char, 1088> bytes_{};
};

// One of the server's patterns, compiled for a classed text.
class regex {
public:
    regex(const std::string& text, const tables& t)
    {
        const pcre2::compile_context cc(pcre2_compile_context_create(nullptr));
        pcre2_set_character_tables(cc.get(), t.get());
        pcre2_set_newline(cc.get(), PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE at = 0;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, &error,
                                  &at, cc.get()));
        if (!code_) {
            throw py::value_error("PCRE2 cannot compile " + text + ": " + pcre2::message_of(error));
        }
        pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    }

    // The first match in subject from from on (at from alone where
    // anchored), as re's search(subject, from) and match(subject, from)
    // find it: what stands before from is seen by a lookbehind, and
    // nothing after the subject by a lookahead.
    bool find(std::string_view subject, std::size_t from, bool anchored = false)
    {
        const int rc =
            pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                        from, anchored ? PCRE2_ANCHORED : 0, data_.get(), nullptr);
        if (rc >= 0) {
            return true;
        }
        if (rc != PCRE2_ERROR_NOMATCH) {
            throw py::value_error(pcre2::message_of(rc));
        }
        return false;
    }
    // Where group k of the last match starts and ends.
    [[nodiscard]] std::size_t start(std::size_t k = 0) const
    {
        return pcre2_get_ovector_pointer(data_.get())[2 * k];
    }
    [[nodiscard]] std::size_t end(std::size_t k = 0) const
    {
        return pcre2_get_ovector_pointer(data_.get())[2 * k + 1];
    }

private:
    pcre2::code code_;
    pcre2::match_data data_;
};

// Where a line starts and ends (before its line feed), for a place on it.
std::size_t line_start(std::string_view t, std::size_t at)
{
    const std::size_t k = at == 0 ? std::string_view::npos : t.rfind('\n', at - 1);
    return k == std::string_view::npos ? 0 : k + 1;
}
std::size_t line_end(std::string_view t, std::size_t at)
{
    const std::size_t k = t.find('\n', at);
    return k == std::string_view::npos ? t.size() : k;
}

// The spans (start, end) as the places they cover, in order: one span
// for each run of spans that overlap (a value a call takes lies in its
// expression).
std::vector<std::pair<std::size_t, std::size_t>>
covered(std::vector<std::pair<std::size_t, std::size_t>> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const auto& s : spans) {
        if (!out.empty() && s.first <= out.back().second) {
            out.back().second = std::max(out.back().second, s.second);
        } else {
            out.push_back(s);
        }
    }
    return out;
}

bool in_covered(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t at)
{
    const auto k = std::upper_bound(spans.begin(), spans.end(), at,
                                    [](std::size_t a, const auto& s) { return a < s.first; });
    return k != spans.begin() && at < std::prev(k)->second;
}

using spans = std::vector<std::pair<std::size_t, std::size_t>>;

bool starts(std::string_view s, std::string_view with)
{
    return s.substr(0, with.size()) == with;
}
bool ends(std::string_view s, std::string_view with)
{
    return s.size() >= with.size() && s.substr(s.size() - with.size()) == with;
}

// The text of a document as the finder reads it: an ASCII str's own
// characters, or the bytes of a classed text.
std::string_view text_of(const py::handle& text)
{
    if (PyBytes_Check(text.ptr()) != 0) {
        return {PyBytes_AS_STRING(text.ptr()),
                static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr()))};
    }
    if (PyUnicode_Check(text.ptr()) != 0 && PyUnicode_IS_ASCII(text.ptr()) != 0) {
        return {static_cast<const char*>(PyUnicode_DATA(text.ptr())),
                static_cast<std::size_t>(PyUnicode_GET_LENGTH(text.ptr()))};
    }
    throw py::type_error("a source's text is an ASCII str or the bytes of a classed one");
}

// The server's patterns, as it names them, and how it reads them.
class source {
public:
    source(const py::dict& patterns, std::vector<std::string> names, std::size_t room)
        : put_(pattern(patterns, "put")), next_term_(pattern(patterns, "next_term")),
          term_before_(pattern(patterns, "term_before")),
          names_word_(pattern(patterns, "names_word")), define_(pattern(patterns, "define")),
          get_compared_(pattern(patterns, "get_compared")), literal_(pattern(patterns, "literal")),
          names_(std::move(names)), room_(room)
    {
    }

    // The words that start in text[lo, hi), which starts a line and ends
    // one: (each expression's start, end and whether it goes on with terms
    // that are not the header's; each literal's start and end, where
    // literals is true; the places the expressions and the values their
    // calls take cover), each flat.
    py::tuple find(const py::handle& text, std::size_t lo, std::size_t hi, bool literals)
    {
        const std::string_view t = text_of(text);
        hi = std::min(hi, t.size());
        std::vector<std::size_t> expressions;
        std::vector<std::size_t> words;
        spans taken;
        {
            const py::gil_scoped_release unlocked;
            find_expressions(t, lo, hi, expressions, taken);
            taken = covered(std::move(taken));
            if (literals) {
                find_literals(t, lo, hi, taken, words);
            }
        }
        std::vector<std::size_t> flat;
        flat.reserve(2 * taken.size());
        for (const auto& s : taken) {
            flat.push_back(s.first);
            flat.push_back(s.second);
        }
        return py::make_tuple(expressions, words, flat);
    }

private:
    static regex pattern(const py::dict& patterns, const char* name)
    {
        return {patterns[name].cast<std::string>(), table()};
    }
    static const tables& table()
    {
        static const tables t;
        return t;
    }

    // Each call of the header's PUT macros starting in [lo, hi), and the
    // expression it is in: its terms taken one at a time after it and
    // before it.
    void find_expressions(std::string_view t, std::size_t lo, std::size_t hi,
                          std::vector<std::size_t>& out, spans& taken)
    {
        std::size_t end = 0;
        for (std::size_t from = lo; from <= t.size() && put_.find(t, from);) {
            const std::size_t call = put_.start();
            from = put_.end();
            if (call >= hi) {
                break;
            }
            if (call > 0 && is_word(static_cast<unsigned char>(t[call - 1]))) {
                continue;  // the end of another name
            }
            // The values a PUT takes are no words, wherever they stand.
            taken.emplace_back(put_.start(2), put_.end(2));
            if (call < end) {
                continue;  // a term of the expression before
            }
            std::size_t start = call;
            end = put_.end();
            const bool goes_on = widen(t, start, end);
            out.insert(out.end(), {start, end, goes_on ? std::size_t{1} : std::size_t{0}});
            taken.emplace_back(start, end);
        }
    }

    // The expression of the call t[start, end), its terms taken one at a
    // time after it and before it; whether it goes on with terms that are
    // not the header's.
    bool widen(std::string_view t, std::size_t& start, std::size_t& end)
    {
        while (next_term_.find(t, end, true)) {
            end = next_term_.end();
        }
        while (ends(rstripped(before(t, start)), "|")) {
            const std::size_t room = start > room_ ? start - room_ : 0;
            if (!term_before_.find(t.substr(0, start), room) ||
                (term_before_.start() == room && room > 0)) {
                break;
            }
            start = term_before_.start();
        }
        const std::string_view b = rstripped(before(t, start));
        const std::string_view a = lstripped(t.substr(end, room_));
        return (ends(b, "|") && !ends(b, "||")) || (starts(a, "|") && !starts(a, "||"));
    }

    [[nodiscard]] std::string_view before(std::string_view t, std::size_t at) const
    {
        const std::size_t from = at > room_ ? at - room_ : 0;
        return t.substr(from, at - from);
    }

    // The literals on the lines of [lo, hi] that name a macro of the header
    // or a control_word, but for those such a line #defines, those compared
    // with a GET, and those taken.
    void find_literals(std::string_view t, std::size_t lo, std::size_t hi, const spans& taken,
                       std::vector<std::size_t>& out)
    {
        std::vector<std::size_t> named;
        for (const std::string& name : names_) {
            std::size_t at = t.find(name, line_start(t, lo));
            while (at != std::string_view::npos && at <= hi) {
                named.push_back(line_start(t, at));
                // On to the next line: this one is named.
                const std::size_t next = t.find('\n', at);
                at = next == std::string_view::npos ? next : t.find(name, next + 1);
            }
        }
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        for (const std::size_t start : named) {
            const std::string_view line = t.substr(start, line_end(t, start) - start);
            if (define_.find(line, 0, true) || !names_word_.find(line, 0)) {
                continue;
            }
            const bool compares = line.find("_GET") != std::string_view::npos;
            for (std::size_t from = 0; from <= line.size() && literal_.find(line, from);) {
                const std::size_t a = literal_.start();
                const std::size_t b = literal_.end();
                from = b > a ? b : b + 1;
                if (compares && (get_compared_.find(line.substr(0, a), 0) ||
                                 get_compared_.find(line.substr(b), 0))) {
                    continue;
                }
                if (!in_covered(taken, start + a)) {
                    out.push_back(start + a);
                    out.push_back(start + b);
                }
            }
        }
    }

    regex put_, next_term_, term_before_, names_word_, define_, get_compared_, literal_;
    std::vector<std::string> names_;
    std::size_t room_;
};

}  // namespace
#endif

void bind_source(py::module_& m)
{
    m.def("_feeds", &feeds, py::arg("text"), py::arg("at"),
          "Where each line after a line feed of text starts, text standing at at.");
    m.def("_spliced", &spliced, py::arg("text"), py::arg("start"), py::arg("end"), py::arg("new"),
          "text[:start] + new + text[end:], where both are ASCII; else None.");
    m.def("_keep_freed_memory", &keep_freed_memory,
          "The process's freed memory kept for its next use, where the C library says how.");
    m.def("_shifted", &shifted, py::arg("values"), py::arg("start"), py::arg("shift"),
          "values[start:], each moved by shift.");
    m.def("_classed", &classed, py::arg("text"),
          "The text as the language server's finder reads it: ASCII as it is, any other "
          "character as the byte of what re takes it for (a word character, a space, neither).");
#ifdef CTLWORD_PCRE2
    py::class_<source>(m, "_Source", "The language server's finder of a source's words, by PCRE2.")
        .def(py::init<const py::dict&, std::vector<std::string>, std::size_t>(),
             py::arg("patterns"), py::arg("names"), py::arg("room"))
        .def("find", &source::find, py::arg("text"), py::arg("lo"), py::arg("hi"),
             py::arg("literals"));
#endif
}
