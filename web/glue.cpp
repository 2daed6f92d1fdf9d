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

#include "hexval.hpp"
#include "report.hpp"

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
