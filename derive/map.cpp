// SPDX-License-Identifier: MIT
// The register map of the word: its bit diagram as SVG (bit 31 left, each
// field a box with its name, a one-bit field's name upright, the reserved
// bits grey, each box a link to its field), then each field's bits, what it
// selects and its values, and an index of fields and values. As one page
// that needs no script to be read (ctlword-map.html; its search box uses a
// little), as the SVG alone (docs/word.svg) and as Markdown (docs/map.md).
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"

namespace derive {
namespace {

// The drawing's measures, in the SVG's user units: 28 for each bit's column, a margin of 8 on both
// sides, and 22 above the boxes that leaves room for the bit numbers. The boxes, the numbers and
// the total size are all worked out from these, so they stay in line when one changes.
constexpr unsigned bit_width = 28;
constexpr unsigned left = 8;
constexpr unsigned box_top = 22;
constexpr unsigned box_height = 96;

// Text for the page: XML's escaping, and the apostrophe as a reference, for
// the page's attributes stand in single quotes.
std::string xml(std::string_view text)
{
    std::string out;
    // The apostrophe is replaced after the XML escaping, not before it, or the ampersand of its
    // reference would be escaped in turn and shown as text.
    for (const char c : ctlword::escape::xml(text)) {
        out += c == '\'' ? std::string("&#39;") : std::string(1, c);
    }
    return out;
}

// The box of bits high to low: where it stands and how wide it is.
std::string box(unsigned hi, unsigned lo, std::string_view label, std::string_view href,
                bool reserved)
{
    // Bit 31 stands at the left margin and x grows as the bit number falls. Bits 7 to 4 give x = 8
    // + 24 * 28 = 680, w = 4 * 28 = 112 and middle = 736. The arithmetic is unsigned, so hi must
    // be at most 31 and no less than lo, or it wraps.
    const unsigned x = left + (31 - hi) * bit_width;
    const unsigned w = (hi - lo + 1) * bit_width;
    const unsigned middle = x + w / 2;
    std::string out;
    // An empty href draws the box without a link, as for reserved bits; the return below tests the
    // same condition, so the opening and closing tags stay paired.
    if (!href.empty()) {
        out += "<a href='" + xml(href) + "' aria-label='" + xml(label) + ", " +
               (hi == lo ? "bit " + number(lo) : "bits " + number(hi) + " to " + number(lo)) + "'>";
    }
    out += "<rect class='" + std::string(reserved ? "reserved" : "field") + "' x='" + number(x) +
           "' y='" + number(box_top) + "' width='" + number(w) + "' height='" + number(box_height) +
           "' data-high='" + number(hi) + "' data-low='" + number(lo) + "' data-name='" +
           xml(label) + "'/>";
    const unsigned y = box_top + box_height / 2;
    // A one-bit box is 28 wide but 96 high, so its label is turned a quarter about the box's own
    // centre to run along the height. A wider box keeps its label level.
    if (hi == lo) {
        out += "<text x='" + number(middle) + "' y='" + number(y) +
               "' text-anchor='middle' dominant-baseline='central' transform='rotate(-90 " +
               number(middle) + " " + number(y) + ")'>" + xml(label) + "</text>";
    } else {
        out += "<text x='" + number(middle) + "' y='" + number(y) +
               "' text-anchor='middle' dominant-baseline='central'>" + xml(label) + "</text>";
    }
    return out + (href.empty() ? "" : "</a>");
}

// The diagram, each field's box a link to prefix + its name.
std::string svg(std::string_view prefix)
{
    // Both margins and 32 columns make 2 * 8 + 32 * 28 = 912; the height is 22 + 96 + 4 = 122, the
    // last 4 keeping the boxes' lower edge inside the picture.
    const unsigned width = 2 * left + 32 * bit_width;
    const unsigned height = box_top + box_height + 4;
    std::string out = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " + number(width) +
                      " " + number(height) + "' width='" + number(width) + "' height='" +
                      number(height) +
                      "' role='group' aria-labelledby='word-title' font-family='sans-serif' "
                      "font-size='12'>\n";
    // The id must stay the one that aria-labelledby names on the svg element, since that is how
    // the drawing gets its accessible name.
    out += "<title id='word-title'>The drawing-control word, bit 31 left: " +
           xml(reserved_bits_listed()) + " reserved</title>\n";
    // The style travels inside the drawing, so the SVG looks the same alone as it does within the
    // page.
    out += "<style>rect.field{fill:#e8f0ff;stroke:#335}rect.reserved{fill:#bbb;stroke:#555}"
           "text{fill:#111}a:focus rect,a:hover rect{fill:#ffe9a8}</style>\n";
    // Each number is centred over its column: bit 31 at 8 + 14 = 22, bit 0 at 8 + 31 * 28 + 14 =
    // 890. Its baseline at 14 is above the boxes' top at 22.
    for (unsigned bit = 0; bit < 32; ++bit) {
        out += "<text class='bit' x='" + number(left + (31 - bit) * bit_width + bit_width / 2) +
               "' y='14' text-anchor='middle' font-size='10'>" + number(bit) + "</text>";
    }
    out += "\n";
    // A run with no field is a reserved one: it gets a grey box and no link.
    for (const bit_run& run : runs_from_the_top()) {
        out += run.field == nullptr
                   ? box(run.high, run.low, "reserved", "", true)
                   : box(run.high, run.low, run.field->name,
                         std::string(prefix) + std::string(run.field->name), false);
        out += "\n";
    }
    return out + "</svg>\n";
}

// The links lead to the headings map_markdown writes, which hold the field's name and nothing else
// so that the anchor made from a heading matches. They are relative, so the SVG and map.md belong
// in the same folder.
std::string map_svg()
{
    return svg("map.md#");
}

// The name of value v in the field, or an empty string where it has none. If two names share a
// value, the first one listed is returned.
std::string name_of(const bit_field& f, std::uint32_t v)
{
    for (const ctlword::value_record& r : named(f)) {
        if (r.value == v) {
            return std::string(r.name);
        }
    }
    return "";
}

// Builds the whole page as one string, with its style, drawing and script inline, so it loads no
// other file.
std::string map_html()
{
    std::string out =
        "<!DOCTYPE html>\n<html lang='en'>\n<head>\n<meta charset='utf-8'>\n"
        "<meta name='viewport' content='width=device-width, initial-scale=1'>\n"
        "<title>The drawing-control word: register map</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1rem auto;max-width:64rem;padding:0 1rem;color:#111;"
        "background:#fff;line-height:1.4}\n"
        ".diagram{overflow-x:auto}.diagram svg{min-width:40rem;width:100%;height:auto}\n"
        "table{border-collapse:collapse;margin:.5rem 0;max-width:100%}th,td{border:1px solid "
        "#888;padding:2px 8px;text-align:left}td code{overflow-wrap:anywhere}"
        "td.n{text-align:right;font-family:monospace}\n"
        "@media (max-width:30rem){th,td{padding:2px 3px;font-size:.85rem}}\n"
        "tr.reserved td{color:#444;background:#e4e4e4}\ncode{font-family:monospace}\n"
        "section{border-top:1px solid #ccc;margin-top:1rem}\n"
        "#index li[hidden]{display:none}\n</style>\n</head>\n<body>\n<main>\n"
        "<h1>The drawing-control word</h1>\n<p>ctlword " CTLWORD_VERSION
        ": the word's fields, lowest bit first below. The bits " +
        xml(reserved_bits_listed()) + " belong to no field: they are reserved.</p>\n";
    // The prefix has to match the ids of the sections written below, or the boxes' links lead
    // nowhere.
    out += "<div class='diagram'>\n" + svg("#field-") + "</div>\n";
    for (const bit_field& f : layout::all) {
        out += "<section id='field-" + std::string(f.name) + "'>\n<h2><code>" +
               std::string(f.name) + "</code>, " + range(f) + "</h2>\n<p>" + xml(f.about) +
               ".</p>\n<table>\n<caption>The values of " + std::string(f.name) +
               "</caption>\n<thead><tr><th scope='col'>value</th><th scope='col'>name</th><th "
               "scope='col'>text</th><th scope='col'>reserved</th></tr></thead>\n<tbody>\n";
        // The table has a row for each value from 0 to max(), named or not; a reserved one is
        // marked by a word as well as by the row's colour.
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            const bool reserved = f.is_reserved(v);
            out += std::string(reserved ? "<tr class='reserved'>" : "<tr>") + "<td class='n'>" +
                   number(v) + "</td><td><code>" + name_of(f, v) + "</code></td><td>" +
                   xml(f.texts.of(v)) + "</td><td>" + (reserved ? "reserved" : "") + "</td></tr>\n";
        }
        out += "</tbody>\n</table>\n</section>\n";
    }
    out += "<section id='index'>\n<h2>Index</h2>\n<p><label for='search'>Search the fields and "
           "values</label> <input type='search' id='search'></p>\n<ul>\n";
    for (const bit_field& f : layout::all) {
        out += "<li><a href='#field-" + std::string(f.name) + "'><code>" + std::string(f.name) +
               "</code></a>: " + xml(f.about) + "</li>\n";
        // A value's entry links to its field's section and repeats the field's name, so a search
        // for a field keeps its values in the list too.
        for (const ctlword::value_record& r : named(f)) {
            out += "<li><a href='#field-" + std::string(f.name) + "'><code>" + std::string(f.name) +
                   " " + std::string(r.name) + "</code></a>: " + number(r.value) + ", " +
                   xml(f.texts.of(r.value)) + "</li>\n";
        }
    }
    // Case is ignored, and an empty or blank search shows every entry again. Hiding relies on the
    // #index li[hidden] rule in the page's style.
    out += "</ul>\n</section>\n</main>\n<script>\n"
           "// The index narrowed to what the search box holds; without a script, all of it.\n"
           "const search = document.getElementById('search');\n"
           "search.addEventListener('input', () => {\n"
           "  const wanted = search.value.trim().toLowerCase();\n"
           "  for (const item of document.querySelectorAll('#index li')) {\n"
           "    item.hidden = wanted !== '' && !item.textContent.toLowerCase().includes(wanted);\n"
           "  }\n});\n</script>\n</body>\n</html>\n";
    return out;
}

std::string map_markdown()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        // The text from range() gets a capital first letter here because it opens the sentence;
        // the page uses it as it comes.
        out += "\n## " + std::string(f.name) + "\n\n" + upper(range(f).substr(0, 1)) +
               range(f).substr(1) + ": " + std::string(f.about) +
               ".\n\n| value | name | text | reserved |\n|---:|---|---|---|\n";
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            const std::string name = name_of(f, v);
            std::string text(f.texts.of(v));
            std::string cell;
            // A bare bar would end the table cell, so a text such as a|b is written a\|b.
            for (const char c : text) {
                cell += c == '|' ? std::string("\\|") : std::string(1, c);
            }
            out += "| " + number(v) + " | ";
            // A value without a name leaves its cell blank, as a pair of backticks around nothing
            // would show as backticks.
            out += name.empty() ? "" : "`" + name + "`";
            out += " | " + cell + " | ";
            out += f.is_reserved(v) ? "reserved |\n" : " |\n";
        }
    }
    return out;
}

constexpr command commands[] = {
    {"map-html", map_html, "the register map of the word, as one page"},
    {"map-svg", map_svg, "the word's bit diagram, as SVG"},
    {"map-markdown", map_markdown,
     "each field's bits, what it selects and its values, for the docs"},
};

}  // namespace

// Defined outside the unnamed namespace, since main.cpp takes its address for the list that it
// searches for commands and prints in its usage.
const exporter map{commands};

}  // namespace derive
