// SPDX-License-Identifier: MIT
// The tool's reports, made by the same code the tool runs (the core's
// format_report): the one the docs show, and the golden reports the tests
// hold the tool to.
#include <algorithm>
#include <string>
#include <vector>

#include "derive.hpp"
#include "prose.hpp"
#include "report.hpp"

namespace derive {

std::string report(std::uint32_t word)
{
    return std::string(format_report(ctlword::split_control_word(word)).view());
}

namespace {

// The report the docs show, and the command that prints it.
constexpr std::uint32_t shown = 0x40;

std::string report_markdown()
{
    return indented(report(shown));
}

std::string report_mdoc()
{
    std::string hex;
    ctlword::prose::append_digits8(hex, shown);
    hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 1));
    return ".Bd -literal -offset indent\n$ ctlword " + hex + "\n" + report(shown) + ".Ed\n";
}

// The words whose every field holds the same value v, held to the field's
// width, for v from 0 to the largest value of the widest field: between
// them their reports name every text of every field.
std::vector<std::uint32_t> alike()
{
    std::uint32_t most = 0;
    for (const bit_field& f : layout::all) {
        most = std::max(most, f.max());
    }
    std::vector<std::uint32_t> words;
    for (std::uint32_t v = 0; v <= most; ++v) {
        std::uint32_t word = 0;
        for (const bit_field& f : layout::all) {
            word |= f.put(v & f.max());
        }
        words.push_back(word);
    }
    return words;
}

std::string alike_words()
{
    std::string out;
    for (const std::uint32_t word : alike()) {
        ctlword::prose::append_digits8(out, word);
        out += "\n";
    }
    return out;
}

// Their reports, one after the other.
std::string alike_reports()
{
    std::string out;
    for (const std::uint32_t word : alike()) {
        out += report(word);
    }
    return out;
}

constexpr command commands[] = {
    {"report-markdown", report_markdown, "the report of 40, as a markdown code block"},
    {"report-mdoc", report_mdoc, "the same, with its command, for the manual page"},
    {"alike-words", alike_words, "the words whose every field holds one value"},
    {"alike-reports", alike_reports, "their reports"},
};

}  // namespace

const exporter reports{commands};

}  // namespace derive
