// SPDX-License-Identifier: MIT
// The page's way into the tool's own code. The argument is read by
// read_hexval and the report made by format_report, exactly as the tool
// does; the layout comes from the decoder, so the page draws each field
// where the header puts it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// list_long where the line is longer than any argument.
std::array<char, std::size_t{8} << 20U> list_text{};
std::array<std::uint32_t, std::size_t{1} << 20U> list_word{};
std::array<std::uint8_t, std::size_t{1} << 20U> list_long{};
bool list_cut = false;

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

__attribute__((export_name("warning_bytes"))) const char* warning_bytes()
{
    return line_text::warning.data();
}

__attribute__((export_name("warning_size"))) std::size_t warning_size()
{
    return line_text::warning.size();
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
        list_long[lines] = too_long ? 1 : 0;
        list_word[lines] = too_long ? 0 : read_hexval(&list_text[start]);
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

__attribute__((export_name("field_low"))) unsigned field_low(std::size_t i)
{
    return ctlword::layout::all.at(i).low;
}

__attribute__((export_name("field_width"))) unsigned field_width(std::size_t i)
{
    return ctlword::layout::all.at(i).width;
}

__attribute__((export_name("field_name_bytes"))) const char* field_name_bytes(std::size_t i)
{
    return ctlword::layout::all.at(i).name.data();
}

__attribute__((export_name("field_name_size"))) std::size_t field_name_size(std::size_t i)
{
    return ctlword::layout::all.at(i).name.size();
}

__attribute__((export_name("field_about_bytes"))) const char* field_about_bytes(std::size_t i)
{
    return ctlword::layout::all.at(i).about.data();
}

__attribute__((export_name("field_about_size"))) std::size_t field_about_size(std::size_t i)
{
    return ctlword::layout::all.at(i).about.size();
}

// Bit v set when value v of field i is reserved.
__attribute__((export_name("field_reserved_values"))) std::uint32_t
field_reserved_values(std::size_t i)
{
    return ctlword::layout::all.at(i).reserved_values;
}

// Whether field i is named by a table (one text a value) or by a two-way
// pair of texts (set and clear).
__attribute__((export_name("field_is_table"))) bool field_is_table(std::size_t i)
{
    return ctlword::layout::all.at(i).texts.is_table();
}

// The text that names value v of field i, as the report prints it; v is held
// to the field's width.
__attribute__((export_name("field_text_bytes"))) const char* field_text_bytes(std::size_t i,
                                                                              std::uint32_t v)
{
    return ctlword::layout::all.at(i).texts.of(v & ctlword::layout::all.at(i).max()).data();
}

__attribute__((export_name("field_text_size"))) std::size_t field_text_size(std::size_t i,
                                                                            std::uint32_t v)
{
    return ctlword::layout::all.at(i).texts.of(v & ctlword::layout::all.at(i).max()).size();
}

}  // extern "C"
