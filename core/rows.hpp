// SPDX-License-Identifier: MIT
// The trace table's rows, a chunk of a log at a time: the lines split and
// read as the tool reads its argument, or the texts a pattern found, or
// packed words, and each word's row, as a table or as one JSON object,
// appended to one buffer that the caller writes out whole. The Python
// module's trace table is made with it, and ctlword-derive makes the
// table's expected outputs with it. What finds a pattern's words in a
// chunk fast is find.hpp's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ctlword/control_word.hpp>

#include "escape.hpp"
#include "find.hpp"
#include "hexval.hpp"
#include "prose.hpp"
#include "where.hpp"

namespace ctlword {

namespace rows_detail {

// Room for one line, as long as an argument Linux hands a program; a
// longer line is read from its first bytes, as the kernel would refuse it
// anyway and the reading stops at the first non-digit long before.
inline constexpr std::size_t line_room = std::size_t{32} * 4096;

// Whether a text is white space alone, as the tool's reading skips it.
inline bool only_space(std::string_view s)
{
    return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

inline void pad(std::string& out, std::size_t from, std::size_t width)
{
    const std::size_t used = out.size() - from;
    if (used < width) {
        out.append(width - used, ' ');
    }
}

// Whether the part of a text the reading used (white space, a sign, 0x and
// digits) holds a number of more than 32 bits: more than 8 hexadecimal
// digits after its leading zeros. The tool reads it as 0xffffffff.
inline bool wider_than_word(std::string_view used)
{
    std::size_t at = used.find_first_not_of(" \t\n\v\f\r");
    at = at == std::string_view::npos ? used.size() : at;
    at += at < used.size() && (used[at] == '+' || used[at] == '-') ? 1 : 0;
    if (used.substr(at, 2) == "0x" || used.substr(at, 2) == "0X") {
        at += used.size() > at + 2 ? 2 : 0;
    }
    const std::size_t first = used.find_first_not_of('0', at);
    return first != std::string_view::npos && used.size() - first > 8;
}
// The reserved bits of the layout, lowest first: a row looks at these alone.
inline constexpr std::size_t reserved_count = [] {
    std::size_t n = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        n += (layout::reserved >> bit) & 1U;
    }
    return n;
}();
inline constexpr std::array<unsigned, reserved_count> reserved_list = [] {
    std::array<unsigned, reserved_count> bits{};
    std::size_t k = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (((layout::reserved >> bit) & 1U) != 0) {
            bits[k++] = bit;
        }
    }
    return bits;
}();

}  // namespace rows_detail

// A line, or a text a pattern found, read as the tool reads its argument:
// its word, whether the reading found a digit (a text without one is no
// word), whether more than white space follows the word, and whether the
// word is wider than 32 bits. room is line_room bytes to copy the text into,
// NUL-terminated, as the kernel hands the tool its argument; more_after says
// that the text went on past what is given with more than white space (a
// reader that keeps only a line's first line_room bytes).
struct text_reading {
    std::uint32_t word;
    bool found;
    bool longer;
    bool wider;
};
inline text_reading read_text(std::string_view text, char* room, bool more_after = false)
{
    const std::size_t n = std::min(text.size(), rows_detail::line_room - 1);
    std::memcpy(room, text.data(), n);
    room[n] = '\0';
    std::size_t used = 0;
    const std::uint32_t w = read_hexval(room, used);
    if (used == 0) {
        return {0, false, false, false};
    }
    const std::string_view rest = text.substr(std::min(used, text.size()));
    return {w, true, more_after || !rows_detail::only_space(rest),
            rows_detail::wider_than_word(text.substr(0, std::min(used, text.size())))};
}

namespace rows_detail {

// The rows' bytes, written a row at a time into room made for the longest
// row first: each piece is copied in at a pointer, without the check of
// room and the call that each std::string append makes, which were most
// of a row's cost.
class row_buffer {
public:
    // Room for n bytes after those written; write at the pointer, then
    // say where the writing ended.
    [[nodiscard]] char* room(std::size_t n)
    {
        if (capacity_ - size_ < n) {
            const std::size_t capacity = std::max(size_ + n, 2 * capacity_);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            if (size_ != 0) {
                std::memcpy(bigger.get(), data_.get(), size_);
            }
            data_ = std::move(bigger);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void written_to(const char* end) noexcept
    {
        size_ = static_cast<std::size_t>(end - data_.get());
    }
    void clear() noexcept { size_ = 0; }
    // Never a null pointer, which a buffer handed to Python must not be.
    [[nodiscard]] std::string_view view() const noexcept
    {
        return data_ ? std::string_view(data_.get(), size_) : std::string_view("");
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Writes at a pointer into a row_buffer's room.
struct writer {
    char* at;

    void put(std::string_view s) noexcept
    {
        std::memcpy(at, s.data(), s.size());
        at += s.size();
    }
    void put(char c) noexcept { *at++ = c; }
    void spaces(std::size_t n) noexcept
    {
        std::memset(at, ' ', n);
        at += n;
    }
    void number(std::uint64_t n) noexcept
    {
        std::array<char, 20> digits{};
        std::size_t first = digits.size();
        do {
            digits[--first] = static_cast<char>('0' + n % 10U);
            n /= 10U;
        } while (n != 0);
        put(std::string_view(digits.data() + first, digits.size() - first));
    }
    void digits8(std::uint32_t v) noexcept
    {
        prose::put_digits8(at, v);
        at += 8;
    }
    // The reserved bits set in a word, lowest first, each after the
    // separator but the first.
    void reserved_bits(std::uint32_t word, std::string_view separator) noexcept
    {
        bool more = false;
        for (const unsigned bit : reserved_list) {
            if (((word >> bit) & 1U) != 0) {
                if (more) {
                    put(separator);
                }
                number(bit);
                more = true;
            }
        }
    }
};

}  // namespace rows_detail

// The members of a word's JSON row, in their order: where the word is
// from, the word, each field's value and text, whether the report warns,
// and the fields that changed. The row maker writes them, ctlword-derive's
// schema describes them (derive/schema.cpp), and Word.to_dict() gives the
// word's own.
namespace row {
struct member {
    std::string_view name;
};
inline constexpr member file{"file"};
inline constexpr member side{"side"};
inline constexpr member line{"line"};
inline constexpr member offset{"offset"};
inline constexpr member word{"word"};
inline constexpr member warning{"warning"};
inline constexpr member changed{"changed"};
inline constexpr member reserved_bits{"reserved_bits"};
inline constexpr member wider{"wider"};
// Those before the fields' members and those after them.
inline constexpr std::array<member, 5> before_fields{file, side, line, offset, word};
inline constexpr std::array<member, 4> after_fields{warning, changed, reserved_bits, wider};
// A field's member says "reserved": true for a value the engine gives no
// meaning.
inline constexpr std::string_view reserved = "reserved";

// "NAME": {"value": V, "text": TEXT}, a field's member.
inline std::string field_member(const bit_field& f, std::uint32_t v)
{
    std::string out =
        "\"" + std::string(f.name) + R"(": {"value": )" + std::to_string(v) + R"(, "text": )";
    escape::append_json(out, f.texts.of(v));
    if (f.is_reserved(v)) {
        out += ", \"";
        out += reserved;
        out += "\": true";
    }
    return out + "}";
}

// "NAME": , a member's name.
inline void put_name(rows_detail::writer& out, const member& m) noexcept
{
    out.put('"');
    out.put(m.name);
    out.put("\": ");
}

// ", "reserved_bits": [B, ...]" for the reserved bits set, or nothing.
inline void put_reserved_bits_member(rows_detail::writer& out, std::uint32_t w) noexcept
{
    if ((w & layout::reserved) == 0) {
        return;
    }
    out.put(", ");
    put_name(out, reserved_bits);
    out.put('[');
    out.reserved_bits(w, ", ");
    out.put(']');
}

}  // namespace row

class rows {
    using bit_field = ctlword::bit_field;

public:
    // JSON or a table; the fields shown, in their order (all when empty);
    // rows only where a shown field changed; where each row is from, as an
    // offset rather than a line.
    rows(bool json, std::vector<const bit_field*> shown, bool changed_only, bool offsets)
        : json_(json), changed_only_(changed_only), offsets_(offsets), shown_(std::move(shown))
    {
        if (shown_.empty()) {
            for (const bit_field& f : layout::all) {
                shown_.push_back(&f);
            }
        }
        // Each value's cell made once: "V TEXT" padded to the column for the
        // table, after its marks (! for a reserved value, * where it
        // changed: cell 2v for the value unchanged, 2v + 1 changed), and
        // "NAME": {"value": V, "text": TEXT} for JSON.
        for (const bit_field* f : shown_) {
            std::size_t width = f->name.size();
            for (std::uint32_t v = 0; v <= f->max(); ++v) {
                width = std::max(width, std::to_string(v).size() + 1 + f->texts.of(v).size());
            }
            widths_.push_back(width + 1);
            std::string cells;
            std::size_t cell_size = 0;
            std::vector<std::string> objects;
            std::size_t longest_object = 0;
            for (std::uint32_t v = 0; v <= f->max(); ++v) {
                std::string cell = std::to_string(v) + " " + std::string(f->texts.of(v));
                cell.resize(width, ' ');
                for (const char changed : {' ', '*'}) {
                    std::string marked = f->is_reserved(v) ? " !" : "  ";
                    marked += changed;
                    marked += cell;
                    cells += marked;
                    cell_size = marked.size();
                }
                objects.push_back(", " + row::field_member(*f, v));
                longest_object = std::max(longest_object, objects.back().size());
            }
            cells_.push_back(std::move(cells));
            cell_sizes_.push_back(cell_size);
            objects_.push_back(std::move(objects));
            quoted_.push_back(", \"" + std::string(f->name) + "\"");
            room_ += std::max(cell_size, longest_object) + quoted_.back().size();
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
        rows_detail::pad(out, 0, where_width_);
        out += "  word    ";
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            out += "  ";
            const std::size_t from = out.size();
            out += shown_[k]->name;
            rows_detail::pad(out, from, widths_[k]);
        }
        out += "  warning";
        return out + "\n";
    }

    // A new input: its name as the table's rows give it (FILE: or ""), and
    // as JSON's "file" gives it (a JSON string, made by the caller, which
    // knows how the name was read); marks start afresh.
    void start(const std::string& label, const std::string& json_file)
    {
        label_ = label;
        json_file_ = json_file;
        previous_.reset();
    }

    // Room in the first column for a label of that many bytes before a line
    // number of up to nine digits, so that every word starts in one column.
    void label_room(std::size_t longest) noexcept { where_width_ = longest + 9; }

    // Another input's name, the marks kept: the next row is marked where it
    // differs from the last word read (a diff's changed pair).
    void relabel(const std::string& label, const std::string& json_file)
    {
        label_ = label;
        json_file_ = json_file;
    }

    // The side of a diff the next rows are from, "-" or "+", as JSON's
    // "side" gives it; "" for rows of no diff.
    void side(std::string_view side)
    {
        side_.clear();
        if (!side.empty()) {
            side_ = ", \"" + std::string(row::side.name) + "\": \"" + std::string(side) + "\"";
        }
    }

    // Each line of a chunk that ends at a line's end (or the input's),
    // split at \n and \r\n, read as the tool reads its argument; the first
    // is line `first`, and the chunk's first byte byte `at` of the log.
    // Returns the number of lines.
    std::uint64_t lines(std::string_view text, std::uint64_t first, std::uint64_t at_byte = 0)
    {
        fresh();
        std::uint64_t line = first;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t feed = text.find('\n', at);
            const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
            std::string_view one = text.substr(at, end - at);
            if (!one.empty() && one.back() == '\r') {
                one.remove_suffix(1);
            }
            read(one, line, at_byte + at);
            ++line;
            at = end + 1;
        }
        return line - first;
    }

    // The texts a pattern found, each on its line and, where the words'
    // offsets are kept, at its byte offset in the log.
    void found(const std::vector<std::string_view>& texts, const std::vector<std::uint64_t>& lines,
               const std::vector<std::uint64_t>& offsets = {})
    {
        fresh();
        for (std::size_t k = 0; k < texts.size() && k < lines.size(); ++k) {
            read(texts[k], lines[k], k < offsets.size() ? offsets[k] : 0);
        }
    }

    // The words a pattern of the form LITERAL([SET]+) finds in a chunk that
    // ends at a line's end (or the input's), as a regular expression finds
    // them: the leftmost literal followed by one or more bytes of the set,
    // then on from the match's end. in_set holds a non-zero byte for each
    // byte of the set; neither the literal nor the set holds a line feed or
    // a carriage return. The first line is `first`, and the chunk's first
    // byte byte `at_byte` of the log; returns the number of lines, as
    // lines() counts them.
    std::uint64_t found_after(std::string_view text, std::uint64_t first, std::string_view literal,
                              std::string_view in_set, std::uint64_t at_byte = 0)
    {
        fresh();
        const auto member = [&](char c) { return in_set[static_cast<unsigned char>(c)] != 0; };
        // The line feeds from one place of the text to another.
        const auto feeds = [&](std::size_t from, std::size_t to) {
            return find::feeds_in(text.substr(from, to - from));
        };
        std::uint64_t line = first;
        std::size_t counted = 0;  // the lines are counted up to here
        // The sample: the chunk's first bytes, as a log's lines are alike.
        const find::literal_finder finder(literal, text.substr(0, 4096));
        const auto next = [&](std::size_t from) { return finder.find(text, from); };
        std::size_t at = literal.empty() ? std::string_view::npos : next(0);
        while (at != std::string_view::npos) {
            const std::size_t begin = at + literal.size();
            std::size_t end = begin;
            while (end < text.size() && member(text[end])) {
                ++end;
            }
            if (end == begin) {
                at = next(at + 1);
                continue;
            }
            line += feeds(counted, at);
            counted = at;
            read(text.substr(begin, end - begin), line, at_byte + begin);
            at = next(end);
        }
        const std::uint64_t all = line - first + feeds(counted, text.size());
        return all + (text.empty() || text.back() == '\n' ? 0 : 1);
    }

    // Packed 32-bit words, the first at byte offset `first`.
    void packed(std::string_view bytes, std::uint64_t first, bool big_endian)
    {
        fresh();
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

    // The rows made since the last take, without a copy: valid until the
    // next call, which starts afresh.
    [[nodiscard]] std::string_view take() noexcept
    {
        taken_ = true;
        return out_.view();
    }

    // The bytes of the rows made since the last take or hand-over.
    [[nodiscard]] std::size_t pending() const noexcept { return taken_ ? 0 : out_.view().size(); }

    // The rows made since the last take or hand-over, handed over whole in
    // `spare` for another thread to write, the buffer that was in spare
    // (written) taken for the next rows: no copy of either is made.
    void hand_over(rows_detail::row_buffer& spare) noexcept
    {
        fresh();
        std::swap(out_, spare);
        out_.clear();
    }

    // The words shown kept, with their places, rather than made into rows:
    // what --diff, the dumps and the module's read_words take of a log;
    // with offsets, each word's byte offset in the log as well (that of
    // its line, or of the text a pattern found), for a log of lines.
    void keep(bool offsets = false) noexcept
    {
        keep_ = true;
        keep_offsets_ = offsets;
    }
    [[nodiscard]] bool keeps_offsets() const noexcept { return keep_offsets_; }
    struct kept {
        std::vector<std::uint64_t> places;
        std::vector<std::uint32_t> words;
        std::vector<std::uint64_t> offsets;  // empty unless kept
    };
    // What was kept since the last call, which hands it over.
    [[nodiscard]] kept take_kept()
    {
        return {std::exchange(kept_places_, {}), std::exchange(kept_words_, {}),
                std::exchange(kept_offsets_, {})};
    }

    [[nodiscard]] std::uint64_t skipped() const noexcept { return skipped_; }
    // Only the words for which the condition holds have rows; the marks
    // still say what changed from the word before in the log.
    void where(condition c) { where_ = std::move(c); }
    // The rows made.
    [[nodiscard]] std::uint64_t rows_made() const noexcept { return shown_rows_; }
    // The words read, a row each whether shown or not.
    [[nodiscard]] std::uint64_t words() const noexcept { return words_; }
    // The texts that held more than their word, past its last digit
    // (white space aside): the rest of each was not read.
    [[nodiscard]] std::uint64_t longer() const noexcept { return longer_; }
    // The texts that held more than 32 bits, read as the tool reads them.
    [[nodiscard]] std::uint64_t wider() const noexcept { return wider_; }

private:
    // The first column's width: the line or offset, after the input's label.
    std::size_t where_width_ = 9;

    // Rows taken are gone once more are made.
    void fresh()
    {
        if (taken_) {
            out_.clear();
            taken_ = false;
        }
    }

    // A text read as the tool reads its argument; one in which the reading
    // finds no digit is no word. offset is where the text is in the log.
    void read(std::string_view text, std::uint64_t where, std::uint64_t offset)
    {
        const text_reading r = read_text(text, buffer_.data());
        if (!r.found) {
            ++skipped_;
            return;
        }
        longer_ += r.longer ? 1 : 0;
        row(where, r.word, r.wider, offset);
    }

    void row(std::uint64_t where, std::uint32_t w, bool wider = false, std::uint64_t offset = 0)
    {
        ++words_;
        wider_ += wider ? 1 : 0;
        if (keep_ && !changed_only_ && where_.always()) {
            // Every word kept, and none made into a row: nothing to split.
            keep_word(where, w, offset);
            return;
        }
        const control_word now = split_control_word(w);
        std::array<bool, layout::all.size()> changed{};
        bool any = false;
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            changed[k] = previous_.has_value() && shown_[k]->of(*previous_) != shown_[k]->of(now);
            any = any || changed[k];
        }
        const bool first = !previous_.has_value();
        previous_ = now;
        if ((changed_only_ && !first && !any) || !where_(now)) {
            return;
        }
        if (keep_) {
            keep_word(where, w, offset);
            return;
        }
        ++shown_rows_;
        if (json_) {
            json_row(where, now, changed, wider);
        } else {
            table_row(where, now, changed, wider);
        }
    }

    void keep_word(std::uint64_t where, std::uint32_t w, std::uint64_t offset)
    {
        ++shown_rows_;
        kept_places_.push_back(where);
        kept_words_.push_back(w);
        if (keep_offsets_) {
            kept_offsets_.push_back(offset);
        }
    }

    // Room for any row: its pieces at their longest, the label, the file's
    // name and the first column aside, and more than the fixed texts take.
    [[nodiscard]] char* row_room()
    {
        return out_.room(room_ + label_.size() + json_file_.size() + side_.size() + where_width_);
    }

    void table_row(std::uint64_t where, const control_word& w,
                   const std::array<bool, layout::all.size()>& changed, bool wider)
    {
        char* const start = row_room();
        rows_detail::writer out{start};
        out.put(label_);
        out.number(where);
        const auto used = static_cast<std::size_t>(out.at - start);
        out.spaces((used < where_width_ ? where_width_ - used : 0) + 2);
        out.digits8(w.word);
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            const std::size_t size = cell_sizes_[k];
            out.put(std::string_view(
                cells_[k].data() + size * (2 * shown_[k]->of(w) + (changed[k] ? 1 : 0)), size));
        }
        const bool warned = warns(w);
        const bool reserved_set = (w.word & layout::reserved) != 0;
        if (warned || reserved_set || wider) {
            out.put(warned ? "  warning" : "         ");
        }
        if (reserved_set) {
            out.put("  reserved bits ");
            out.reserved_bits(w.word, " ");
        }
        if (wider) {
            out.put("  wider than 32 bits");
        }
        while (out.at[-1] == ' ') {
            --out.at;
        }
        out.put('\n');
        out_.written_to(out.at);
    }

    void json_row(std::uint64_t where, const control_word& w,
                  const std::array<bool, layout::all.size()>& changed, bool wider)
    {
        rows_detail::writer out{row_room()};
        out.put('{');
        row::put_name(out, row::file);
        out.put(json_file_);
        out.put(side_);
        out.put(", ");
        row::put_name(out, offsets_ ? row::offset : row::line);
        out.number(where);
        out.put(", ");
        row::put_name(out, row::word);
        out.number(w.word);
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            out.put(objects_[k][shown_[k]->of(w)]);
        }
        out.put(", ");
        row::put_name(out, row::warning);
        out.put(warns(w) ? "true" : "false");
        out.put(", ");
        row::put_name(out, row::changed);
        out.put('[');
        bool more = false;
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            if (changed[k]) {
                out.put(std::string_view(quoted_[k]).substr(more ? 0 : 2));
                more = true;
            }
        }
        out.put(']');
        row::put_reserved_bits_member(out, w.word);
        if (wider) {
            out.put(", ");
            row::put_name(out, row::wider);
            out.put("true");
        }
        out.put("}\n");
        out_.written_to(out.at);
    }

    bool json_;
    bool changed_only_;
    bool offsets_;
    std::vector<const bit_field*> shown_;
    std::vector<std::size_t> widths_;
    // Each shown field's table cells, one after another, all of one size.
    std::vector<std::string> cells_;
    std::vector<std::size_t> cell_sizes_;
    std::vector<std::vector<std::string>> objects_;
    // Each shown field's name for the list of those changed: , "NAME".
    std::vector<std::string> quoted_;
    std::string label_;
    std::string json_file_ = "\"-\"";
    std::string side_;
    std::optional<control_word> previous_;
    rows_detail::row_buffer out_;
    // The most any row takes, the label, the file's name and the first
    // column aside.
    std::size_t room_ = 512;
    bool taken_ = false;
    std::uint64_t skipped_ = 0;
    bool keep_ = false;
    bool keep_offsets_ = false;
    std::vector<std::uint64_t> kept_places_;
    std::vector<std::uint64_t> kept_offsets_;
    std::vector<std::uint32_t> kept_words_;
    std::uint64_t words_ = 0;
    std::uint64_t shown_rows_ = 0;
    condition where_{};
    std::uint64_t longer_ = 0;
    std::uint64_t wider_ = 0;
    std::vector<char> buffer_ = std::vector<char>(rows_detail::line_room);
};

}  // namespace ctlword
