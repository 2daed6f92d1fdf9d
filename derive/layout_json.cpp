// SPDX-License-Identifier: MIT
// The layout as JSON, for programs other than C and C++: each field's name,
// lowest bit, width, what it selects, its named values, its reserved
// values and the text of each value, then the reserved bits and the
// warnings, each with its rule by the fields' names.
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"

namespace derive {
namespace {

using ctlword::escape::json;

std::string layout_json()
{
    std::string out = "{\"fields\": [";
    for (std::size_t i = 0; i < layout::all.size(); ++i) {
        const bit_field& f = layout::all[i];
        std::vector<std::string> reserved;
        std::vector<std::string> texts;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            if (f.is_reserved(v)) {
                reserved.push_back(number(v));
            }
            texts.push_back(json(f.texts.of(v)));
        }
        std::vector<std::string> names;
        for (const ctlword::value_record& v : named(f)) {
            names.push_back(json(v.name) + ": " + number(v.value));
        }
        out += i == 0 ? "\n" : ",\n";
        out += "  {\"name\": " + json(f.name);
        out += ", \"low\": " + number(f.low);
        out += ", \"width\": " + number(f.width);
        out += ", \"about\": " + json(f.about);
        out += ", \"names\": {" + joined(names, ", ") + "}";
        out += ", \"reserved\": [" + joined(reserved, ", ");
        out += "], \"texts\": [" + joined(texts, ", ") + "]}";
    }
    std::vector<std::string> bits;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (reserved_bit(bit)) {
            bits.push_back(number(bit));
        }
    }
    std::vector<std::string> warnings;
    warnings.reserve(layout::warnings.size());
    for (const ctlword::warning& w : layout::warnings) {
        warnings.push_back("  {\"field\": " + json(w.when.name) + ", \"value\": " + number(w.is) +
                           ", \"other\": " + json(w.other.name) + ", \"other_value\": " +
                           number(w.is_not) + ", \"before\": " + json(layout::all[w.before].name) +
                           ", \"text\": " + json(w.text) + "}");
    }
    return out + "\n],\n \"reserved_bits\": [" + joined(bits, ", ") + "],\n \"warnings\": [\n" +
           joined(warnings, ",\n") + "\n]}\n";
}

constexpr command commands[] = {
    {"layout-json", layout_json, "the layout, its texts and its warnings as JSON"},
};

}  // namespace

const exporter layout_json{commands};

}  // namespace derive
