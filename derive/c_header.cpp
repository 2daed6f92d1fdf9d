// SPDX-License-Identifier: MIT
// The C header's parts that loop over the fields (the template,
// decoder/ctlword.h.in, holds the rest): each field's constants, GET and PUT
// macros, named values and table of texts, the reserved bits, and
// CTLWORD_FIELDS.
#include <string>
#include <vector>

#include "contracts.hpp"
#include "derive.hpp"
#include "escape.hpp"
#include "prose.hpp"

namespace derive {
namespace {

// A constant for C: 0x, 8 hexadecimal digits and u.
std::string hex(std::uint32_t v)
{
    return ctlword::prose::hex_literal(v) + "u";
}

std::string c_table(const std::string& name, const std::vector<std::string_view>& texts)
{
    std::string out =
        "CTLWORD_UNUSED_ static const char *const " + name + "[" + number(texts.size()) + "] = {\n";
    for (std::size_t v = 0; v < texts.size(); ++v) {
        out += "    " + ctlword::escape::c_literal(texts[v]) + (v + 1 < texts.size() ? "," : "") +
               "\n";
    }
    return out + "};\n";
}

// A constant for each named value of a field: CTLWORD_F_NAME.
std::string c_value_names(const bit_field& f)
{
    std::string out;
    for (const ctlword::value_record& v : named(f)) {
        out +=
            "#define " + ctlword::contract::macro(f.name, v.name) + " " + number(v.value) + "u\n";
    }
    return out;
}

// A field's constants, its GET and PUT, and its named values. The about
// text stands in a comment, so a "*/" in it is broken up.
std::string c_macros(const bit_field& f)
{
    const std::string F = std::string(ctlword::contract::macro_prefix) + upper(f.name);
    const std::string max = hex(f.max());
    std::string about(f.about);
    for (std::size_t at = about.find("*/"); at != std::string::npos; at = about.find("*/", at)) {
        about.insert(at + 1, " ");
    }
    return "/* " + std::string(f.name) + ", " + range(f) + ": " + about + " */\n" + "#define " + F +
           "_SHIFT " + number(f.low) + "u\n" +                     //
           "#define " + F + "_WIDTH " + number(f.width) + "u\n" +  //
           "#define " + F + "_MASK " + hex(f.mask()) + "\n" +      //
           "#define " + F + "_RESERVED_VALUES " + hex(f.reserved_values) + "\n" + "#define " + F +
           "_GET(word) ((uint32_t)(((uint32_t)(word) >> " + F + "_SHIFT) & " + max + "))\n" +
           "#define " + F + "_PUT(value) CTLWORD_PUT_(value, " + F + "_SHIFT, " + max + ")\n" +
           c_value_names(f);
}

// "names" for a field named by a table, "texts" for a two-way one.
std::string_view kind(const bit_field& f)
{
    return f.texts.is_table() ? "names" : "texts";
}

// The reserved bits.
std::string c_constants()
{
    return "/* Bits " + reserved_bits_listed() + " are reserved: no field covers them. */\n" +
           "#define CTLWORD_RESERVED_MASK " + hex(layout::reserved) + "\n";
}

// Each field's macros and its table of texts.
std::string c_fields()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        std::vector<std::string_view> texts;
        if (f.texts.is_table()) {
            texts.assign(f.texts.names, f.texts.names + f.texts.count);
        } else {
            texts = {f.texts.yes_no.clear, f.texts.yes_no.set};
        }
        out += c_macros(f) +
               c_table("ctlword_" + std::string(f.name) + "_" + std::string(kind(f)), texts) + "\n";
    }
    return out;
}

// CTLWORD_FIELDS(X), one X for each field.
std::string c_fields_x()
{
    std::string out = "#define CTLWORD_FIELDS(X)";
    for (const bit_field& f : layout::all) {
        out += " \\\n    X(" + upper(f.name) + ", " + std::string(f.name) + ", " +
               std::string(kind(f)) + ")";
    }
    return out + "\n";
}

constexpr command commands[] = {
    {"c-constants", c_constants, "the C header's reserved bits"},
    {"c-fields", c_fields, "the C header's macros, named values and table of each field"},
    {"c-fields-x", c_fields_x, "the C header's CTLWORD_FIELDS"},
};

}  // namespace

const exporter c_header{commands};

}  // namespace derive
