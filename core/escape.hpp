// SPDX-License-Identifier: MIT
// Text written into another format by that format's rules, once for each
// format: JSON strings, XML character data, C and Python string literals,
// the manual page's roff, and markdown table cells. Every text that leaves
// the table or a log for one of these formats goes through here.
#pragma once

#include <string>
#include <string_view>

namespace ctlword::escape {

namespace detail {
inline void append_hex2(std::string& out, unsigned char c)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    out += digits[c >> 4U];
    out += digits[c & 15U];
}
}  // namespace detail

// A JSON string, quotes included, appended to out: the quote, the
// backslash and every control character escaped (RFC 8259, section 7).
// Bytes from 0x80 up pass as they are, so UTF-8 stays UTF-8.
inline void append_json(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20U || u == 0x7fU) {
            out += "\\u00";
            detail::append_hex2(out, u);
        } else {
            out += c;
        }
    }
    out += '"';
}

inline std::string json(std::string_view text)
{
    std::string out;
    append_json(out, text);
    return out;
}

// XML character data, fit for an element's content and for an attribute
// value in double quotes (XML 1.0, sections 2.4 and 3.3.3): the tab and the
// line ends as character references, which a reader keeps as they are
// where it would turn them into spaces or join \r\n. XML 1.0 has no form
// for the other control characters, so they become U+FFFD, where a reader
// sees that something was there. Other bytes pass as they are: give it
// ASCII or UTF-8.
inline std::string xml(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += u < 0x20U ? "\xef\xbf\xbd" : std::string(1, c);
        }
    }
    return out;
}

namespace detail {
// The quote and the backslash after a backslash, and each byte outside
// printable ASCII as `escape` writes it: the rule C, Python and Lua share
// but for that form.
template <typename Escape>
void append_backslashed(std::string& out, std::string_view text, Escape escape)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20U || u >= 0x7fU) {
            escape(out, u);
        } else {
            out += c;
        }
    }
}
}  // namespace detail

// A C string literal, quotes included: the quote, the backslash and every
// character outside printable ASCII as a three-digit octal escape, which
// no following digit can lengthen as it could a \x escape.
inline std::string c_literal(std::string_view text)
{
    std::string out = "\"";
    detail::append_backslashed(out, text, [](std::string& to, unsigned char u) {
        to += '\\';
        to += static_cast<char>('0' + ((u >> 6U) & 7U));
        to += static_cast<char>('0' + ((u >> 3U) & 7U));
        to += static_cast<char>('0' + (u & 7U));
    });
    return out + "\"";
}

// The inside of a Python string literal in double quotes, single or
// triple: the backslash and the double quote escaped, and every character
// outside printable ASCII as \xHH.
inline std::string python_text(std::string_view text)
{
    std::string out;
    detail::append_backslashed(out, text, [](std::string& to, unsigned char u) {
        to += "\\x";
        detail::append_hex2(to, u);
    });
    return out;
}

// A Lua string literal, quotes included: Lua (5.2 on) reads \\, \" and \xHH
// inside double quotes as Python does.
inline std::string lua_literal(std::string_view text)
{
    return "\"" + python_text(text) + "\"";
}

// Text on a line of roff: the backslash is roff's escape, written \e, and a
// line that starts with a dot or an apostrophe would be a request, so it
// starts with the zero-width \& instead.
inline std::string roff(std::string_view text)
{
    std::string out;
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) {
        out += "\\&";
    }
    for (const char c : text) {
        out += c == '\\' ? std::string("\\e") : std::string(1, c);
    }
    return out;
}

// A markdown table cell: a bar would end the cell, a backslash escape the
// character after it.
inline std::string markdown_cell(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '|' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace ctlword::escape
