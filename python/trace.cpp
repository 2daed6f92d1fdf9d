// SPDX-License-Identifier: MIT
// The trace table's rows, made in C++ a chunk of the log at a time: the
// lines split and read as the tool reads its argument, or the texts a
// pattern found, or packed words, and each word's row, as a table or as
// one JSON object, appended to one buffer that Python writes out whole.
#include "trace.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ctlword/control_word.hpp>

#include "hexval.hpp"
#include "prose.hpp"

namespace py = pybind11;
namespace layout = ctlword::layout;

namespace {

// Room for one line, as long as an argument Linux hands a program; a
// longer line is read from its first bytes, as the kernel would refuse it
// anyway and the reading stops at the first non-digit long before.
constexpr std::size_t line_room = std::size_t{32} * 4096;

void append_number(std::string& out, std::uint64_t n)
{
    std::array<char, 20> digits{};
    std::size_t first = digits.size();
    do {
        digits[--first] = static_cast<char>('0' + n % 10U);
        n /= 10U;
    } while (n != 0);
    out.append(digits.data() + first, digits.size() - first);
}

void pad(std::string& out, std::size_t from, std::size_t width)
{
    const std::size_t used = out.size() - from;
    if (used < width) {
        out.append(width - used, ' ');
    }
}

// A JSON string of a table text: the texts are plain ASCII.
void append_json_text(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

class trace_rows {
public:
    // JSON or a table; the fields shown, by name (all when empty); rows
    // only where a shown field changed; where each row is from, as an
    // offset rather than a line.
    trace_rows(bool json, const std::vector<std::string>& names, bool changed_only, bool offsets)
        : json_(json), changed_only_(changed_only), offsets_(offsets)
    {
        for (const std::string& name : names) {
            const auto* const f =
                std::find_if(layout::all.begin(), layout::all.end(),
                             [&](const ctlword::bit_field& g) { return g.name == name; });
            if (f == layout::all.end()) {
                throw py::value_error("ctlword has no field named '" + name + "'");
            }
            shown_.push_back(&*f);
        }
        if (names.empty()) {
            for (const ctlword::bit_field& f : layout::all) {
                shown_.push_back(&f);
            }
        }
        // Each value's cell made once: "V TEXT" padded to the column for the
        // table, and "NAME": {"value": V, "text": TEXT} for JSON.
        for (const ctlword::bit_field* f : shown_) {
            std::size_t width = f->name.size();
            for (std::uint32_t v = 0; v <= f->max(); ++v) {
                width = std::max(width, std::to_string(v).size() + 1 + f->texts.of(v).size());
            }
            widths_.push_back(width + 1);
            std::vector<std::string> cells;
            std::vector<std::string> objects;
            for (std::uint32_t v = 0; v <= f->max(); ++v) {
                std::string cell = std::to_string(v) + " " + std::string(f->texts.of(v));
                cell.resize(width, ' ');
                cells.push_back(cell);
                std::string object = R"(, ")" + std::string(f->name) + R"(": {"value": )" +
                                     std::to_string(v) + R"(, "text": )";
                append_json_text(object, f->texts.of(v));
                objects.push_back(object + "}");
            }
            cells_.push_back(std::move(cells));
            objects_.push_back(std::move(objects));
        }
    }

    // The table's header line; "" for JSON.
    [[nodiscard]] std::string header() const
    {
        if (json_) {
            return "";
        }
        std::string out;
        out += offsets_ ? "offset" : "line";
        pad(out, 0, where_width);
        out += "  word    ";
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            out += "  ";
            const std::size_t from = out.size();
            out += shown_[k]->name;
            pad(out, from, widths_[k]);
        }
        out += "  warning";
        return out + "\n";
    }

    // A new input: its name as the table's rows give it (FILE: or ""), and
    // as JSON's "file" gives it (a JSON string); marks start afresh.
    void start(const std::string& label, const std::string& json_file)
    {
        label_ = label;
        json_file_ = json_file;
        previous_.reset();
    }

    // Each line of a chunk that ends at a line's end (or the input's),
    // split at \n and \r\n, read as the tool reads its argument; the first
    // is line `first`. Returns the number of lines.
    std::uint64_t lines(const py::bytes& chunk, std::uint64_t first)
    {
        fresh();
        const std::string_view text = chunk;
        std::uint64_t line = first;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t feed = text.find('\n', at);
            const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
            std::string_view one = text.substr(at, end - at);
            if (!one.empty() && one.back() == '\r') {
                one.remove_suffix(1);
            }
            read(one, line);
            ++line;
            at = end + 1;
        }
        return line - first;
    }

    // The texts a pattern found, each on its line.
    void found(const std::vector<py::bytes>& texts, const std::vector<std::uint64_t>& lines)
    {
        fresh();
        for (std::size_t k = 0; k < texts.size() && k < lines.size(); ++k) {
            read(std::string_view(texts[k]), lines[k]);
        }
    }

    // Packed 32-bit words, the first at byte offset `first`.
    void packed(const py::bytes& chunk, std::uint64_t first, bool big_endian)
    {
        fresh();
        const std::string_view bytes = chunk;
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            std::uint32_t w = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto byte =
                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k]));
                w |= big_endian ? byte << (8 * (3 - k)) : byte << (8 * k);
            }
            row(first + at, w);
        }
    }

    // The rows made since the last take, as bytes.
    // The rows made since the last take, without a copy: valid until the
    // next call, which starts afresh.
    py::memoryview take()
    {
        taken_ = true;
        return py::memoryview::from_memory(out_.data(), static_cast<py::ssize_t>(out_.size()));
    }

    [[nodiscard]] std::uint64_t skipped() const noexcept { return skipped_; }

private:
    static constexpr std::size_t where_width = 9;

    // Rows taken are gone once more are made.
    void fresh()
    {
        if (taken_) {
            out_.clear();
            taken_ = false;
        }
    }

    // A text read as the tool reads its argument; one in which the reading
    // finds no digit is no word.
    void read(std::string_view text, std::uint64_t where)
    {
        const std::size_t n = std::min(text.size(), line_room - 1);
        std::memcpy(buffer_.data(), text.data(), n);
        buffer_[n] = '\0';
        std::size_t used = 0;
        const std::uint32_t w = read_hexval(buffer_.data(), used);
        if (used == 0) {
            ++skipped_;
            return;
        }
        row(where, w);
    }

    void row(std::uint64_t where, std::uint32_t w)
    {
        const ctlword::control_word now = ctlword::split_control_word(w);
        std::array<bool, layout::all.size()> changed{};
        bool any = false;
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            changed[k] = previous_.has_value() && shown_[k]->of(*previous_) != shown_[k]->of(now);
            any = any || changed[k];
        }
        const bool first = !previous_.has_value();
        previous_ = now;
        if (changed_only_ && !first && !any) {
            return;
        }
        if (json_) {
            json_row(where, now, changed);
        } else {
            table_row(where, now, changed);
        }
    }

    void table_row(std::uint64_t where, const ctlword::control_word& w,
                   const std::array<bool, layout::all.size()>& changed)
    {
        const std::size_t start = out_.size();
        out_ += label_;
        append_number(out_, where);
        pad(out_, start, where_width);
        out_ += "  ";
        ctlword::prose::append_digits8(out_, w.word);
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            out_ += changed[k] ? "  *" : "   ";
            out_ += cells_[k][shown_[k]->of(w)];
        }
        if (ctlword::warns(w)) {
            out_ += "  warning";
        } else {
            out_.erase(out_.find_last_not_of(' ') + 1);
        }
        out_ += '\n';
    }

    void json_row(std::uint64_t where, const ctlword::control_word& w,
                  const std::array<bool, layout::all.size()>& changed)
    {
        out_ += "{\"file\": ";
        out_ += json_file_;
        out_ += offsets_ ? ", \"offset\": " : ", \"line\": ";
        append_number(out_, where);
        out_ += ", \"word\": ";
        append_number(out_, w.word);
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            out_ += objects_[k][shown_[k]->of(w)];
        }
        out_ += ", \"warning\": ";
        out_ += ctlword::warns(w) ? "true" : "false";
        out_ += ", \"changed\": [";
        bool more = false;
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            if (changed[k]) {
                out_ += more ? ", \"" : "\"";
                out_ += shown_[k]->name;
                out_ += '"';
                more = true;
            }
        }
        out_ += "]}\n";
    }

    bool json_;
    bool changed_only_;
    bool offsets_;
    std::vector<const ctlword::bit_field*> shown_;
    std::vector<std::size_t> widths_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::vector<std::string>> objects_;
    std::string label_;
    std::string json_file_ = "\"-\"";
    std::optional<ctlword::control_word> previous_;
    std::string out_;
    bool taken_ = false;
    std::uint64_t skipped_ = 0;
    std::vector<char> buffer_ = std::vector<char>(line_room);
};

}  // namespace

void bind_trace(py::module_& m)
{
    py::class_<trace_rows>(m, "_TraceRows",
                           "The trace table's rows, made a chunk of the log at a time.")
        .def(py::init<bool, const std::vector<std::string>&, bool, bool>(), py::arg("json"),
             py::arg("fields"), py::arg("changed_only"), py::arg("offsets"))
        .def("header", &trace_rows::header)
        .def("start", &trace_rows::start, py::arg("label"), py::arg("json_file"))
        .def("lines", &trace_rows::lines, py::arg("chunk"), py::arg("first"))
        .def("found", &trace_rows::found, py::arg("texts"), py::arg("lines"))
        .def("packed", &trace_rows::packed, py::arg("chunk"), py::arg("first"),
             py::arg("big_endian"))
        .def("take", &trace_rows::take)
        .def_property_readonly("skipped", &trace_rows::skipped);
}
