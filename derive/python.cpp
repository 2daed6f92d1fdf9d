// SPDX-License-Identifier: MIT
// The Python package's parts that loop over the fields (the templates in
// python/ctlword hold the rest): Word's attributes and the keywords of
// encode and replace in the stub, and an enum.IntEnum for each field.
#include <string>
#include <vector>

#include "contracts.hpp"
#include "derive.hpp"
#include "escape.hpp"

namespace derive {
namespace {

// A docstring: the text, escaped for the inside of a string literal.
std::string docstring(std::string_view text)
{
    return R"(""")" + ctlword::escape::python_text(text) + R"(""")";
}

// Each field as an attribute of the Python module's Word.
std::string python_word_fields()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += "    @property\n    def " + std::string(f.name) + "(self) -> int:\n        " +
               docstring(std::string(f.about) + ".") + "\n";
    }
    return out;
}

// Each field as a keyword of encode and replace.
std::string python_keywords()
{
    std::vector<std::string> keywords;
    keywords.reserve(layout::all.size());
    for (const bit_field& f : layout::all) {
        keywords.push_back(std::string(f.name) + ": _Value = ...");
    }
    return joined(keywords, ", ") + "\n";
}

// An enum.IntEnum for each field, its members the named values.
std::string python_enums()
{
    std::string out;
    std::vector<std::string> classes;
    for (const bit_field& f : layout::all) {
        classes.push_back("\"" + camel(f.name) + "\"");
        out += "\n\nclass " + camel(f.name) + "(enum.IntEnum):\n    " +
               docstring(std::string(f.name) + ": " + std::string(f.about) + ".") + "\n\n";
        for (const ctlword::value_record& v : named(f)) {
            out += "    " + upper(v.name) + " = " + number(v.value) + "\n";
        }
    }
    out += "\n\n# The enum of each field, by the field's name.\nBY_FIELD = {\n";
    for (const bit_field& f : layout::all) {
        out += "    \"" + std::string(f.name) + "\": " + camel(f.name) + ",\n";
    }
    return out + "}\n\n__all__ = [" + joined(classes, ", ") + "]\n";
}

// What the surfaces share beyond the table, as Python constants.
std::string python_contracts()
{
    namespace c = ctlword::contract;
    const auto text = [](std::string_view t) {
        return "\"" + ctlword::escape::python_text(t) + "\"";
    };
    std::string signals = "[(" + text(c::word_signal) + ", " + number(c::word_width) + ")";
    for (const bit_field& f : layout::all) {
        signals += ", (" + text(f.name) + ", " + number(f.width) + ")";
    }
    signals += ", (" + text(c::warning_signal) + ", 1)]";
    std::string out =
        "# A Value Change Dump's scope, time step and signals (name, width), in order.\n";
    out += "DUMP_SCOPE = " + text(c::dump_scope) + "\n";
    out += "DUMP_TIMESCALE = " + text(c::dump_timescale) + "\n";
    out += "DUMP_SIGNALS = " + signals + "\n";
    out += "# A capture's link type (Wireshark's " + std::string(c::link_name) +
           "), and the bytes of each packet's word,\n# most significant first.\n";
    out += "LINK_TYPE = " + number(c::link_type) + "\n";
    out += "PACKET_BYTES = " + number(c::packet_bytes) + "\n";
    out += "# How far into a log a NUL byte makes it binary, after its UTF-8 mark.\n";
    out += "BINARY_WINDOW = " + number(c::binary_window) + "\n";
    out += "# How each of the C header's names starts: CTLWORD_FIELD_WHAT.\n";
    out += "MACRO_PREFIX = " + text(c::macro_prefix) + "\n";
    out += "# How GTKWave's filter process joins a report's lines after the first.\n";
    return out + "REPORT_JOINER = " + text(c::report_joiner) + "\n";
}

constexpr command commands[] = {
    {"python-contracts", python_contracts, "what the surfaces share beyond the table, for Python"},
    {"python-word-fields", python_word_fields, "the Python stub's attributes of Word"},
    {"python-keywords", python_keywords, "the Python stub's keywords of encode and replace"},
    {"python-enums", python_enums, "the Python package's enum of each field"},
};

}  // namespace

const exporter python{commands};

}  // namespace derive
