// SPDX-License-Identifier: MIT
// The word's fields for the register-description formats, CMSIS-SVD 1.3
// and IEEE 1685-2022 (IP-XACT): each field with its bits, what it selects
// and its named values, each described by the report's text. The two
// formats give a field in the same elements, IP-XACT's in its namespace;
// the templates in derive/templates hold the rest of each file.
#include <string>

#include "derive.hpp"
#include "escape.hpp"

namespace derive {
namespace {

// The fields, each line starting with indent; element names take prefix.
std::string register_fields(std::string_view prefix, std::size_t indent)
{
    std::string out;
    const auto line = [&](std::size_t depth, const std::string& text) {
        out += std::string(indent + 2 * depth, ' ') + text + "\n";
    };
    const auto element = [&](std::size_t depth, std::string_view name, const std::string& text) {
        const std::string tag = std::string(prefix) + std::string(name);
        line(depth, "<" + tag + ">" + ctlword::escape::xml(text) + "</" + tag + ">");
    };
    const std::string p(prefix);
    for (const bit_field& f : layout::all) {
        line(0, "<" + p + "field>");
        element(1, "name", std::string(f.name));
        element(1, "description", std::string(f.about));
        element(1, "bitOffset", number(f.low));
        element(1, "bitWidth", number(f.width));
        if (!named(f).empty()) {
            line(1, "<" + p + "enumeratedValues>");
            for (const ctlword::value_record& v : named(f)) {
                line(2, "<" + p + "enumeratedValue>");
                element(3, "name", std::string(v.name));
                element(3, "description", std::string(v.text));
                element(3, "value", number(v.value));
                line(2, "</" + p + "enumeratedValue>");
            }
            line(1, "</" + p + "enumeratedValues>");
        }
        line(0, "</" + p + "field>");
    }
    return out;
}

std::string svd_fields()
{
    return register_fields("", 12);
}

std::string ipxact_fields()
{
    return register_fields("ipxact:", 10);
}

std::string version()
{
    return CTLWORD_VERSION "\n";
}

constexpr command commands[] = {
    {"svd-fields", svd_fields, "the fields of ctlword.svd"},
    {"ipxact-fields", ipxact_fields, "the fields of ctlword.ipxact.xml"},
    {"version", version, "ctlword's version"},
};

}  // namespace

const exporter registers{commands};

}  // namespace derive
