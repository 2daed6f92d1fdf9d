// SPDX-License-Identifier: MIT
// The ways of saying a field, a value or a list that more than one of
// ctlword-derive's outputs uses.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "derive.hpp"

#include "prose.hpp"

namespace derive {

// Words fields, values and lists of the layout table for the exporters, so that outputs in
// different formats agree. The bit helpers build on each other: high gives a field's top bit,
// range puts it in words, and runs_from_the_top uses it with reserved_bit to split the word into
// runs. Nothing here keeps state between calls; read_file alone reaches outside the program, and
// it reports failure through its error argument.
std::string number(std::uint64_t n)
{
    return std::to_string(n);
}

unsigned high(const bit_field& f)
{
    return f.low + f.width - 1;
}

bool reserved_bit(unsigned bit)
{
    return ((layout::reserved >> bit) & 1U) != 0;
}

// A field with low 4 and width 3 gives "bits 4 to 6"; one of width 1 names its single bit.
std::string range(const bit_field& f)
{
    return f.width == 1 ? "bit " + number(f.low)
                        : "bits " + number(f.low) + " to " + number(high(f));
}

std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += items[i];
    }
    return out;
}

std::string reserved_bits_listed()
{
    std::vector<std::string> bits;
    // The test reads bit before lowering it, so the body sees 31 down to 0 and the unsigned
    // counter ends the loop without a negative check.
    for (unsigned bit = 32; bit-- > 0;) {
        if (reserved_bit(bit)) {
            bits.push_back(number(bit));
        }
    }
    return ctlword::prose::listed(bits);
}

// Keeps the order of f.lines; an empty result makes callers leave out the field's enum.
std::vector<ctlword::value_record> named(const bit_field& f)
{
    std::vector<ctlword::value_record> out;
    for (const ctlword::value_record& v : f.lines) {
        if (v.named()) {
            out.push_back(v);
        }
    }
    return out;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        c = upper(c);
    }
    return out;
}

// Drops each underscore and raises the letter after it: "line_end" becomes "LineEnd".
std::string camel(std::string_view name)
{
    std::string out;
    bool start = true;
    for (const char c : name) {
        if (c == '_') {
            start = true;
            continue;
        }
        out += start ? upper(c) : c;
        start = false;
    }
    return out;
}

std::vector<bit_run> runs_from_the_top()
{
    std::vector<bit_run> out;
    // The counter is signed so that a run ending at bit 0 leaves -1 and stops the loop.
    for (int bit = 31; bit >= 0;) {
        const auto b = static_cast<unsigned>(bit);
        if (reserved_bit(b)) {
            unsigned low = b;
            while (low > 0 && reserved_bit(low - 1)) {
                --low;
            }
            out.push_back({b, low, nullptr});
            bit = static_cast<int>(low) - 1;
            continue;
        }
        // Each bit reached here must be some field's highest: only a match moves bit on.
        for (const bit_field& f : layout::all) {
            if (high(f) == b) {
                out.push_back({b, f.low, &f});
                bit = static_cast<int>(f.low) - 1;
                break;
            }
        }
    }
    return out;
}

std::string wrapped(std::string_view text, std::string_view indent)
{
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the joining space: at column 75 a four-letter word fits in 80, a five-letter
        // one wraps. A longer word than the line stays whole.
        if (line > 0 && line + 1 + word.size() > 80) {
            out += "\n";
            out += indent;
            line = indent.size();
        } else if (line > 0) {
            out += " ";
            ++line;
        }
        out += word;
        line += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out + "\n";
}

std::string read_file(const std::string& path, std::string& error)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = path + ": " + std::strerror(errno);
        return "";
    }
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        text.append(chunk, n);
    }
    // fread gives 0 at the end and on failure alike, so the stream is asked before fclose ends it.
    // On success error is left as it was, so callers pass it empty.
    const bool failed = std::ferror(in) != 0;
    static_cast<void>(std::fclose(in));
    if (failed) {
        error = path + ": cannot be read";
        return "";
    }
    return text;
}

std::string indented(const std::string& text)
{
    return each_line(text, [](std::string_view /*line*/) { return "    "; });
}

std::string rule_of(const ctlword::warning& w, std::string_view quote)
{
    const auto value = [&](const bit_field& f, std::uint32_t v) {
        return number(v) + " (" + std::string(quote) + std::string(f.name_of(v)) +
               std::string(quote) + ")";
    };
    return std::string(w.when.name) + " is " + value(w.when, w.is) + " and " +
           std::string(w.other.name) + " is not " + value(w.other, w.is_not);
}

}  // namespace derive
