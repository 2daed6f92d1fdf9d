// SPDX-License-Identifier: MIT
// What the surfaces share beyond the table of fields: how a dump names its
// signals, how a capture carries a word, how the C header names a macro,
// how GTKWave's filter process gives a whole report. ctlword-derive writes
// each into the Python package (ctlword/_contracts.py), the C header, the
// dissector and GTKWave's save file, so that no surface types one again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ctlword::contract {

// A Value Change Dump's scope and time step, and its signals beside the
// fields: the word first, the warning last.
inline constexpr std::string_view dump_scope = "ctlword";
inline constexpr std::string_view dump_timescale = "1 ns";
inline constexpr std::string_view word_signal = "word";
inline constexpr unsigned word_width = 32;
inline constexpr std::string_view warning_signal = "warning";

// A capture's: libpcap's link type of its packets and Wireshark's name of
// it; each packet is the word, in this many bytes, most significant first.
inline constexpr unsigned link_type = 147;
inline constexpr std::string_view link_name = "USER0";
inline constexpr std::size_t packet_bytes = 4;

// Each of the C header's names starts so: CTLWORD_FIELD_WHAT for a field's
// macros and its values' constants.
inline constexpr std::string_view macro_prefix = "CTLWORD_";

// How far into a log a NUL byte makes it binary, not read (after its
// UTF-8 byte-order mark): the trace table and the page read a log so.
inline constexpr std::size_t binary_window = std::size_t{64} * 1024;

// GTKWave's filter process gives the word's report on one line: the lines
// after its first, joined so.
inline constexpr std::string_view report_joiner = "; ";

// A name of the C header's: CTLWORD_FIELD_WHAT, upper case.
inline std::string macro(std::string_view field, std::string_view what)
{
    std::string out(macro_prefix);
    for (const std::string_view part : {field, std::string_view("_"), what}) {
        for (const char c : part) {
            out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return out;
}

}  // namespace ctlword::contract
