// SPDX-License-Identifier: MIT
// A --find pattern compiled and matched by PCRE2 with its JIT, for the
// trace table: every match in a chunk of whole lines, as Python's re finds
// them (the module sends a pattern here only where the two read it alike,
// and a chunk only where its text is ASCII), each word's text, line and
// place, its time where the pattern has a group named time, and the lines
// of the matches whose word group took no part. A match that crosses a
// line's end is found as grep finds it: that line's matches are taken anew
// from the line alone. A pattern that backtracks beyond its limit on a line
// is an error naming the line, never a hang. Where every match holds a
// text the module names (a run of plain characters outside any option or
// alternative), only the lines that hold it are matched, each alone, as
// grep finds a pattern's literal first.
#include "pattern.hpp"

#include "find.hpp"
#include "rows.hpp"

#include "pcre2.hpp"

#include <pybind11/stl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace py = pybind11;
namespace pcre2 = ctlword::python::pcre2;

namespace {

// Far past any pattern a log is read with, and far short of a hang: a
// match that needs more is refused.
constexpr std::uint32_t match_limit = 10'000'000;

class pattern {
public:
    pattern(const std::string& text, std::uint32_t word, std::optional<std::uint32_t> time,
            bool by_line, std::string required)
        : word_(word), time_(time), by_line_(by_line), required_(std::move(required))
    {
        const pcre2::compile_context cc(pcre2_compile_context_create(nullptr));
        pcre2_set_newline(cc.get(), PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE at = 0;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                  PCRE2_MULTILINE, &error, &at, cc.get()));
        if (!code_) {
            throw py::value_error(pcre2::message_of(error) + " at position " + std::to_string(at));
        }
        // Where the JIT cannot take the pattern, PCRE2's interpreter matches it.
        jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
        context_.reset(pcre2_match_context_create(nullptr));
        pcre2_set_match_limit(context_.get(), match_limit);
    }

    // The matches of a chunk whose first line is first, its \r\n made \n:
    // (texts, lines, starts, times or None, lines of matches whose word
    // took no part, each text's place in the chunk); None for a chunk that
    // PCRE2 reads otherwise, as feed.
    py::object scan(const py::bytes& chunk, std::uint64_t first)
    {
        const std::string_view text(chunk);
        if (!reads_alike(text)) {
            return py::none();
        }
        found out;
        {
            const py::gil_scoped_release unlocked;
            matches(text, first, out);
        }
        py::list texts;
        std::vector<std::size_t> places;
        places.reserve(out.texts.size());
        for (const std::string_view t : out.texts) {
            texts.append(py::bytes(t.data(), t.size()));
            places.push_back(static_cast<std::size_t>(t.data() - text.data()));
        }
        py::object times = py::none();
        if (time_) {
            py::list each;
            for (const std::optional<std::string_view>& t : out.times) {
                each.append(t ? py::object(py::str(t->data(), t->size())) : py::object(py::none()));
            }
            times = each;
        }
        return py::make_tuple(texts, out.lines, out.starts, times, out.no_part, places);
    }

    // The rows of a chunk's matches, made by the row maker at once, with no
    // text handed to Python and back: (the chunk's lines, the matches whose
    // word took no part). None for a chunk that is not ASCII or that holds
    // the separators \x1c-\x1f, which re reads as white space and PCRE2 not:
    // re matches that chunk. The chunk's first byte is byte `at` of the log.
    py::object feed(ctlword::rows& rows, const py::bytes& chunk, std::uint64_t first,
                    std::uint64_t at)
    {
        std::string_view text(chunk);
        if (!reads_alike(text)) {
            return py::none();
        }
        const std::pair<std::uint64_t, std::size_t> done = rows_of(rows, text, first, at);
        return py::make_tuple(done.first, done.second);
    }

private:
    // feed's work, the interpreter let go: (the chunk's lines, the matches
    // whose word took no part).
    std::pair<std::uint64_t, std::size_t> rows_of(ctlword::rows& rows, std::string_view text,
                                                  std::uint64_t first, std::uint64_t at)
    {
        const py::gil_scoped_release unlocked;
        // Lines end at \n or \r\n, as re is given them.
        text = ctlword::find::folded(text, crlf_, folds_);
        found out;
        matches(text, first, out);
        offsets_.clear();
        if (rows.keeps_offsets()) {
            // Each text's place in the chunk as read.
            for (const std::string_view t : out.texts) {
                const auto place = static_cast<std::size_t>(t.data() - text.data());
                offsets_.push_back(at + ctlword::find::unfolded(folds_, place));
            }
        }
        rows.found(out.texts, out.lines, offsets_);
        std::uint64_t lines = ctlword::find::feeds_in(text);
        lines += text.empty() || text.back() == '\n' ? 0 : 1;
        return {lines, out.no_part.size()};
    }

    // Whether PCRE2 reads a chunk as re does: ASCII, without the separators
    // \x1c-\x1f, which re takes for white space and PCRE2 not. One pass,
    // sixteen bytes at a time, with no early way out.
    static bool reads_alike(std::string_view text)
    {
        using ctlword::find::bytes16;
        const bytes16 high = bytes16{} + static_cast<unsigned char>(0x80U);
        const bytes16 low_bits = bytes16{} + static_cast<unsigned char>(0xfcU);
        const bytes16 separators = bytes16{} + static_cast<unsigned char>(0x1cU);
        bytes16 odd{};
        std::size_t at = 0;
        for (; at + 16 <= text.size(); at += 16) {
            bytes16 block;
            std::memcpy(&block, text.data() + at, sizeof block);
            odd |= (block & high) | ((block & low_bits) == separators);
        }
        std::array<std::uint64_t, 2> halves{};
        std::memcpy(halves.data(), &odd, sizeof halves);
        unsigned rest = 0;
        for (; at < text.size(); ++at) {
            const auto u = static_cast<unsigned char>(text[at]);
            rest |= static_cast<unsigned>(u >= 0x80U) | static_cast<unsigned>((u & 0xfcU) == 0x1cU);
        }
        return (halves[0] | halves[1]) == 0 && rest == 0;
    }

    struct found {
        std::vector<std::string_view> texts;
        std::vector<std::uint64_t> lines;
        std::vector<std::size_t> starts;
        std::vector<std::optional<std::string_view>> times;
        std::vector<std::uint64_t> no_part;

        // Forgets what was found on the line, to find it anew.
        void drop(std::uint64_t line)
        {
            while (!lines.empty() && lines.back() == line) {
                lines.pop_back();
                texts.pop_back();
                starts.pop_back();
                if (!times.empty()) {
                    times.pop_back();
                }
            }
            while (!no_part.empty() && no_part.back() == line) {
                no_part.pop_back();
            }
        }
    };

    // Every match of a chunk whose first line is first.
    void matches(std::string_view text, std::uint64_t first, found& out)
    {
        if (!required_.empty()) {
            holding(text, first, out);
        } else if (by_line_) {
            std::uint64_t line = first;
            for (std::size_t begin = 0; begin < text.size(); ++line) {
                std::size_t end = text.find('\n', begin);
                end = end == std::string_view::npos ? text.size() : end;
                all(text.substr(begin, end - begin), 0, end - begin, line, begin, out);
                begin = end + 1;
            }
        } else {
            whole(text, first, out);
        }
    }

    // The next match in subject[from, end), or false; the match's bounds in
    // the data. After an empty match the next is sought as Python's re
    // seeks it: not empty at the same place, else one character on.
    bool next(std::string_view subject, std::size_t& from, std::size_t end, bool& after_empty,
              std::uint64_t line)
    {
        while (from <= end) {
            const std::uint32_t options = after_empty ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
            const auto* const bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
            // The JIT's own entry, which skips the checks of each call, where
            // no anchoring is asked (which it takes only when compiling).
            const int rc = jit_ && options == 0 ? pcre2_jit_match(code_.get(), bytes, end, from, 0,
                                                                  data_.get(), context_.get())
                                                : pcre2_match(code_.get(), bytes, end, from,
                                                              options, data_.get(), context_.get());
            if (rc >= 0) {
                const PCRE2_SIZE* at = pcre2_get_ovector_pointer(data_.get());
                after_empty = at[0] == at[1];
                from = at[1];
                return true;
            }
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                rc == PCRE2_ERROR_JIT_STACKLIMIT) {
                throw py::value_error("the pattern backtracks beyond its limit on line " +
                                      std::to_string(line));
            }
            if (rc != PCRE2_ERROR_NOMATCH) {
                throw py::value_error(pcre2::message_of(rc));
            }
            if (!after_empty) {
                return false;
            }
            after_empty = false;
            ++from;
        }
        return false;
    }

    void take(std::string_view subject, std::uint64_t line, std::size_t offset, found& out) const
    {
        const PCRE2_SIZE* at = pcre2_get_ovector_pointer(data_.get());
        const auto group = [&](std::uint32_t k) -> std::optional<std::string_view> {
            const std::size_t start = std::size_t{2} * k;
            if (k >= pcre2_get_ovector_count(data_.get()) || at[start] == PCRE2_UNSET) {
                return std::nullopt;
            }
            return subject.substr(at[start], at[start + 1] - at[start]);
        };
        const std::optional<std::string_view> word = group(word_);
        if (!word) {
            out.no_part.push_back(line);
            return;
        }
        out.texts.push_back(*word);
        out.lines.push_back(line);
        out.starts.push_back(offset + at[0]);
        if (time_) {
            out.times.push_back(group(*time_));
        }
    }

    // Every match of subject[from, end), all on the one line.
    void all(std::string_view subject, std::size_t from, std::size_t end, std::uint64_t line,
             std::size_t offset, found& out)
    {
        bool after_empty = false;
        while (next(subject, from, end, after_empty, line)) {
            take(subject, line, offset, out);
        }
    }

    // Every match of a chunk on the lines that hold the required text,
    // each line matched alone (the subject ends where it does), as whole()
    // takes a line whose match crossed its end: no other line can hold a
    // match, and one that crosses a line's end is never taken.
    void holding(std::string_view text, std::uint64_t first, found& out)
    {
        constexpr std::size_t none = std::string_view::npos;
        const ctlword::find::literal_finder finder(required_, text.substr(0, 4096));
        std::uint64_t line = first;
        std::size_t counted = 0;  // the newlines before it are counted in line
        for (std::size_t at = finder.find(text, 0); at != none;) {
            line += ctlword::find::feeds_in(text.substr(counted, at - counted));
            const std::size_t newline = at == 0 ? none : text.rfind('\n', at - 1);
            const std::size_t begin = newline == none ? 0 : newline + 1;
            std::size_t end = text.find('\n', at);
            end = end == none ? text.size() : end;
            if (by_line_) {
                all(text.substr(begin, end - begin), 0, end - begin, line, begin, out);
            } else {
                all(text, begin, end, line, 0, out);
            }
            if (end >= text.size()) {
                break;
            }
            counted = end + 1;
            ++line;
            at = finder.find(text, counted);
        }
    }

    void whole(std::string_view text, std::uint64_t first, found& out)
    {
        std::uint64_t line = first;
        std::size_t counted = 0;  // the newlines before it are counted in line
        std::size_t from = 0;
        bool after_empty = false;
        while (next(text, from, text.size(), after_empty, line)) {
            const PCRE2_SIZE* at = pcre2_get_ovector_pointer(data_.get());
            const std::size_t start = at[0];
            const std::size_t stop = at[1];
            for (; counted < start; ++counted) {
                line += text[counted] == '\n' ? 1 : 0;
            }
            if (text.substr(start, stop - start).find('\n') == std::string_view::npos) {
                take(text, line, 0, out);
                continue;
            }
            // A match across lines: grep matches each line alone, so this
            // line's matches are taken anew from it alone.
            out.drop(line);
            const std::size_t newline = text.rfind('\n', start == 0 ? 0 : start - 1);
            const std::size_t begin =
                start == 0 || newline == std::string_view::npos ? 0 : newline + 1;
            std::size_t end = text.find('\n', start);
            end = end == std::string_view::npos ? text.size() : end;
            all(text, begin, end, line, 0, out);
            from = end + 1;
            after_empty = false;
            counted = std::min(from, text.size());
            ++line;
        }
    }

    pcre2::code code_;
    pcre2::match_data data_;
    pcre2::match_context context_;
    std::uint32_t word_;
    std::optional<std::uint32_t> time_;
    bool by_line_;
    std::string required_;  // a text every match holds, or ""
    bool jit_ = false;
    std::string crlf_;
    std::vector<std::size_t> folds_;
    std::vector<std::uint64_t> offsets_;
};

}  // namespace

void bind_pattern(py::module_& m)
{
    py::class_<pattern>(m, "_Pattern",
                        "A --find pattern compiled by PCRE2, matched as Python's re matches it.")
        .def(py::init<const std::string&, std::uint32_t, std::optional<std::uint32_t>, bool,
                      std::string>(),
             py::arg("pattern"), py::arg("word"), py::arg("time"), py::arg("by_line"),
             py::arg("required") = std::string())
        .def("scan", &pattern::scan, py::arg("chunk"), py::arg("first"))
        .def("feed", &pattern::feed, py::arg("rows"), py::arg("chunk"), py::arg("first"),
             py::arg("at") = 0);
}
