// SPDX-License-Identifier: MIT
// The page's way into the tool's own code. The argument is read by
// read_hexval and the report made by format_report, exactly as the tool
// does; the layout comes from the decoder, so the page draws each field
// where the header puts it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <ctlword/control_word.hpp>

#include "contracts.hpp"
#include "hexval.hpp"
#include "report.hpp"
#include "rows.hpp"

namespace {

// Room for the longest argument Linux hands a program: MAX_ARG_STRLEN is 32
// pages with the terminating NUL, so 131,071 bytes of text on 4 KiB pages.
// Every argument the tool can be given fits.
std::array<char, 32 * 4096> argument{};
std::size_t argument_used = 0;
report_text report{};

// A list of arguments, one a line, read at once: room for 8 MiB of text
// and a million lines, a trace of a long run. Each line's word, and 1 in
// list_long 1 where the line is longer than any argument, 2 where it holds
// no hexadecimal digit, and so no word.
std::array<char, std::size_t{8} << 20U> list_text{};
std::array<std::uint32_t, std::size_t{1} << 20U> list_word{};
std::array<std::uint8_t, std::size_t{1} << 20U> list_long{};
bool list_cut = false;

// A text in the module's memory.
struct page_text {
    const char* bytes;
    std::uint32_t size;
};

// One field as the page reads it, each member a 32-bit word (a pointer is
// one in wasm32): its bits, its reserved values, whether a table names it,
// its name, what it selects, and the text of each of its values.
struct page_field {
    std::uint32_t low;
    std::uint32_t width;
    std::uint32_t reserved_values;
    std::uint32_t is_table;
    page_text name;
    page_text about;
    const page_text* texts;
};
static_assert(sizeof(page_field) == 9 * sizeof(std::uint32_t),
              "the page reads a field's record as nine 32-bit words");

constexpr page_text text_of(std::string_view s)
{
    return {s.data(), static_cast<std::uint32_t>(s.size())};
}

// Every value's text, field after field.
constexpr std::size_t text_count = [] {
    std::size_t n = 0;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        n += f.values();
    }
    return n;
}();

constexpr std::array<page_text, text_count> all_texts = [] {
    std::array<page_text, text_count> out{};
    std::size_t at = 0;
    for (const ctlword::bit_field& f : ctlword::layout::all) {
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            out[at++] = text_of(f.texts.of(v));
        }
    }
    return out;
}();

constexpr std::array<page_field, ctlword::layout::all.size()> fields = [] {
    std::array<page_field, ctlword::layout::all.size()> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const ctlword::bit_field& f = ctlword::layout::all[i];
        out[i] = {
            f.low,           f.width,          f.reserved_values,    f.texts.is_table() ? 1U : 0U,
            text_of(f.name), text_of(f.about), all_texts.data() + at};
        at += f.values();
    }
    return out;
}();

// A log read as the trace table reads it, in pieces of any size as the
// browser hands them over: its byte-order mark and its first bytes looked
// at, then each line (split at \n and \r\n) read as the tool reads its
// argument, the lines without a digit skipped; or the texts a pattern found
// in it, each on its line. Each piece's words and their lines wait in
// log_word and log_line for the page to take them.
constexpr std::size_t log_room = std::size_t{1} << 20U;
constexpr std::uint64_t binary_window = ctlword::contract::binary_window;
std::array<char, log_room> log_text{};
// A piece of log_room bytes ends at most log_room / 2 lines with a word
// (a digit and a line feed), and one more that started before it.
std::array<std::uint32_t, log_room / 2 + 1> log_word{};
std::array<std::uint32_t, log_room / 2 + 1> log_line{};
std::size_t log_out = 0;

// Why a log is not read: what the page says of each is its own.
enum log_status : std::uint32_t {
    log_ok = 0,
    log_utf16le = 1,
    log_utf16be = 2,
    log_utf32le = 3,
    log_utf32be = 4,
    log_binary = 5,
    log_too_many_lines = 6,
};

struct log_state {
    std::uint64_t line = 0;      // lines ended so far
    std::uint64_t position = 0;  // bytes after the mark
    std::uint64_t skipped = 0;
    std::uint64_t words = 0;
    std::uint64_t longer = 0;
    std::uint64_t wider = 0;
    // The log's first bytes, until there are enough to tell its mark.
    std::array<char, 4> head{};
    std::size_t head_size = 0;
    bool head_done = false;
    // The line that a piece left unended: its first line_room bytes (in
    // log_carry), and whether more than white space came after them.
    std::size_t carry_size = 0;
    bool carry_more = false;
    log_status status = log_ok;
    // Whether only the mark and the first bytes are looked at, and not the
    // lines (a log whose pattern the page matches as text).
    bool marks_only = false;
};
log_state the_log{};
std::array<char, ctlword::rows_detail::line_room> log_carry{};

// A text read as the trace table reads it, on its line.
void log_take(std::string_view text, std::uint64_t line, bool more)
{
    const ctlword::text_reading r = ctlword::read_text(text, argument.data(), more);
    if (!r.found) {
        ++the_log.skipped;
        return;
    }
    ++the_log.words;
    the_log.longer += r.longer ? 1 : 0;
    the_log.wider += r.wider ? 1 : 0;
    log_word[log_out] = r.word;
    log_line[log_out] = static_cast<std::uint32_t>(line);
    ++log_out;
}

// Bytes of lines, after the mark: each line ended is read, the rest kept.
void log_lines(std::string_view bytes)
{
    const std::size_t window = the_log.position < binary_window
                                   ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                         bytes.size(), binary_window - the_log.position))
                                   : 0;
    if (window != 0 && std::memchr(bytes.data(), '\0', window) != nullptr) {
        the_log.status = log_binary;
        return;
    }
    the_log.position += bytes.size();
    if (the_log.marks_only) {
        return;
    }
    constexpr std::size_t room = ctlword::rows_detail::line_room;
    while (!bytes.empty() && the_log.status == log_ok) {
        const void* feed = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t end =
            feed == nullptr
                ? bytes.size()
                : static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data());
        std::string_view part = bytes.substr(0, end);
        bytes.remove_prefix(feed == nullptr ? end : end + 1);
        if (feed == nullptr || the_log.carry_size != 0 || the_log.carry_more) {
            const std::size_t fits = std::min(part.size(), room - the_log.carry_size);
            std::memcpy(log_carry.data() + the_log.carry_size, part.data(), fits);
            the_log.carry_size += fits;
            the_log.carry_more =
                the_log.carry_more || !ctlword::rows_detail::only_space(part.substr(fits));
            if (feed == nullptr) {
                return;
            }
            part = std::string_view(log_carry.data(), the_log.carry_size);
        }
        if (!the_log.carry_more && !part.empty() && part.back() == '\r') {
            part.remove_suffix(1);
        }
        if (the_log.line == UINT32_MAX) {
            the_log.status = log_too_many_lines;
            return;
        }
        log_take(part, ++the_log.line, the_log.carry_more);
        the_log.carry_size = 0;
        the_log.carry_more = false;
    }
}

// The first bytes of a log: a UTF-16 or UTF-32 mark refuses it, a UTF-8
// mark is dropped, and the rest is read as lines.
void log_start(bool at_end)
{
    const std::string_view head(the_log.head.data(), the_log.head_size);
    const auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (head.size() < 4 && !at_end) {
        return;
    }
    the_log.head_done = true;
    if (starts("\xff\xfe\0\0"sv)) {
        the_log.status = log_utf32le;
    } else if (starts("\0\0\xfe\xff"sv)) {
        the_log.status = log_utf32be;
    } else if (starts("\xff\xfe"sv)) {
        the_log.status = log_utf16le;
    } else if (starts("\xfe\xff"sv)) {
        the_log.status = log_utf16be;
    } else {
        log_lines(head.substr(starts("\xef\xbb\xbf"sv) ? 3 : 0));
    }
}

}  // namespace

extern "C" {

__attribute__((export_name("argument_buffer"))) char* argument_buffer()
{
    return argument.data();
}

__attribute__((export_name("argument_capacity"))) std::size_t argument_capacity()
{
    return argument.size() - 1;
}

// Reads the first length bytes of the argument buffer as the tool reads its
// argument.
__attribute__((export_name("read_argument"))) std::uint32_t read_argument(std::size_t length)
{
    argument[length < argument.size() ? length : argument.size() - 1] = '\0';
    return read_hexval(argument.data(), argument_used);
}

// How many bytes of the last argument the reading used: 0 where it read no
// digit, and less than its length where it ignored the rest.
__attribute__((export_name("read_used"))) std::size_t read_used()
{
    return argument_used;
}

// Makes the report of a word; its bytes stay at report_bytes until the next.
__attribute__((export_name("make_report"))) std::size_t make_report(std::uint32_t word)
{
    report = format_report(ctlword::split_control_word(word));
    return report.size;
}

__attribute__((export_name("report_bytes"))) const char* report_bytes()
{
    return report.bytes.data();
}

__attribute__((export_name("warning_count"))) std::size_t warning_count()
{
    return ctlword::layout::warnings.size();
}

// Warning k's text, for k below warning_count().
__attribute__((export_name("warning_bytes"))) const char* warning_bytes(std::size_t k)
{
    return ctlword::layout::warnings[k].text.data();
}

__attribute__((export_name("warning_size"))) std::size_t warning_size(std::size_t k)
{
    return ctlword::layout::warnings[k].text.size();
}

__attribute__((export_name("list_buffer"))) char* list_buffer()
{
    return list_text.data();
}

__attribute__((export_name("list_capacity"))) std::size_t list_capacity()
{
    return list_text.size() - 1;
}

// Reads the first length bytes of the list buffer, split at each line
// feed, each line as the tool reads its argument (up to a NUL, as the
// kernel hands it over); returns the number of lines, one more than the
// line feeds. The buffer's line feeds are spent.
__attribute__((export_name("read_list"))) std::size_t read_list(std::size_t length)
{
    length = length < list_text.size() ? length : list_text.size() - 1;
    std::size_t lines = 0;
    std::size_t start = 0;
    list_cut = false;
    for (;;) {
        if (lines == list_word.size()) {
            list_cut = true;
            break;
        }
        const void* feed = std::memchr(&list_text[start], '\n', length - start);
        const std::size_t end =
            feed == nullptr
                ? length
                : static_cast<std::size_t>(static_cast<const char*>(feed) - list_text.data());
        list_text[end] = '\0';
        const bool too_long = strnlen(&list_text[start], end - start) > argument.size() - 1;
        std::size_t used = 0;
        list_word[lines] = too_long ? 0 : read_hexval(&list_text[start], used);
        // A line in which the reading finds no digit is no word, as the
        // trace table reads it.
        list_long[lines] = too_long ? 1 : used == 0 ? 2 : 0;
        ++lines;
        if (end == length) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

__attribute__((export_name("list_words"))) const std::uint32_t* list_words()
{
    return list_word.data();
}

__attribute__((export_name("list_too_long"))) const std::uint8_t* list_too_long()
{
    return list_long.data();
}

// Whether the last list had more lines than the page holds.
__attribute__((export_name("list_was_cut"))) bool list_was_cut()
{
    return list_cut;
}

// The log reader: log_begin, then log_feed for each piece written to
// log_buffer, then log_end; after each, log_taken words and their lines are
// at log_words and log_lines, and the status says whether the log is read
// on (0) or refused, and why.
__attribute__((export_name("log_buffer"))) char* log_buffer()
{
    return log_text.data();
}

__attribute__((export_name("log_capacity"))) std::size_t log_capacity()
{
    return log_text.size();
}

__attribute__((export_name("log_begin"))) void log_begin(bool read_lines)
{
    the_log = log_state{};
    the_log.marks_only = !read_lines;
    log_out = 0;
}

__attribute__((export_name("log_feed"))) std::uint32_t log_feed(std::size_t length)
{
    log_out = 0;
    std::string_view bytes(log_text.data(), std::min(length, log_text.size()));
    while (!the_log.head_done && !bytes.empty() && the_log.status == log_ok) {
        the_log.head[the_log.head_size++] = bytes.front();
        bytes.remove_prefix(1);
        log_start(false);
    }
    if (the_log.status == log_ok && the_log.head_done) {
        log_lines(bytes);
    }
    return the_log.status;
}

// The log's end: its last line, where no line feed ends it.
__attribute__((export_name("log_end"))) std::uint32_t log_end()
{
    log_out = 0;
    if (!the_log.head_done && the_log.status == log_ok) {
        log_start(true);
    }
    if (the_log.status == log_ok && (the_log.carry_size != 0 || the_log.carry_more)) {
        log_lines("\n");
        the_log.position -= 1;
    }
    return the_log.status;
}

// Texts a pattern found, each ended by a line feed, in log_buffer, and
// their lines at log_lines: each read as the trace table reads it.
__attribute__((export_name("log_found"))) void log_found(std::size_t length, std::size_t count)
{
    // Each text's word goes where its line was read, or before: the lines
    // are read in place.
    log_out = 0;
    std::string_view texts(log_text.data(), std::min(length, log_text.size()));
    for (std::size_t k = 0; k < count && k < log_line.size() && !texts.empty(); ++k) {
        const std::size_t end = std::min(texts.find('\n'), texts.size());
        log_take(texts.substr(0, end), log_line[k], false);
        texts.remove_prefix(std::min(end + 1, texts.size()));
    }
}

// The most of a found text that is read, as the tool would be handed it.
__attribute__((export_name("log_text_room"))) std::size_t log_text_room()
{
    return ctlword::rows_detail::line_room - 1;
}

__attribute__((export_name("log_taken"))) std::size_t log_taken()
{
    return log_out;
}

__attribute__((export_name("log_words"))) const std::uint32_t* log_words()
{
    return log_word.data();
}

__attribute__((export_name("log_lines"))) std::uint32_t* log_lines_at()
{
    return log_line.data();
}

// The log's counts so far: lines ended, texts without a word, words, and
// words after which more than white space stood, or wider than 32 bits.
__attribute__((export_name("log_count"))) double log_count(std::uint32_t what)
{
    const std::array<std::uint64_t, 5> counts{the_log.line, the_log.skipped, the_log.words,
                                              the_log.longer, the_log.wider};
    return what < counts.size() ? static_cast<double>(counts.at(what)) : 0;
}

__attribute__((export_name("reserved_mask"))) std::uint32_t reserved_mask()
{
    return ctlword::layout::reserved;
}

__attribute__((export_name("field_count"))) std::size_t field_count()
{
    return ctlword::layout::all.size();
}

// Every field's record, in the order of layout::all, where the page reads it.
__attribute__((export_name("field_records"))) const page_field* field_records()
{
    return fields.data();
}

}  // extern "C"
