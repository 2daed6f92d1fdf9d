// SPDX-License-Identifier: MIT
// The page's way into the tool's own code. The argument is read by
// read_hexval and the report made by format_report, exactly as the tool
// does; the layout comes from the decoder, so the page draws each field
// where the header puts it.
#include <array>
#include <cstddef>
#include <cstdint>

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

// Whether field i is named by a table (one text a value) or by a two-way
// pair of texts (set and clear).
__attribute__((export_name("field_is_table"))) bool field_is_table(std::size_t i)
{
    return ctlword::all_texts.at(i).is_table();
}

// The text that names value v of field i, as the report prints it; v is held
// to the field's width.
__attribute__((export_name("field_text_bytes"))) const char* field_text_bytes(std::size_t i,
                                                                              std::uint32_t v)
{
    return ctlword::all_texts.at(i).of(v & ctlword::layout::all.at(i).max()).data();
}

__attribute__((export_name("field_text_size"))) std::size_t field_text_size(std::size_t i,
                                                                            std::uint32_t v)
{
    return ctlword::all_texts.at(i).of(v & ctlword::layout::all.at(i).max()).size();
}

}  // extern "C"
