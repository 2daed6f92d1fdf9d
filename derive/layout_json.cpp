// SPDX-License-Identifier: MIT
// The layout as JSON, for programs other than C and C++: the label of the
// report's first line, each field's name,
// lowest bit, width, what it selects, its named values, its reserved
// values and the text of each value, then the reserved bits and the
// warnings, each with its rule by the fields' names.
#include <string>

#if !__has_include(<nlohmann/json.hpp>)
#error                                                                                             \
    "ctlword-derive writes its JSON with nlohmann-json: install its headers (Debian: nlohmann-json3-dev) and configure again"
#endif
#include <nlohmann/json.hpp>

#include "derive.hpp"

namespace derive {
namespace {

// Members in the order written here, as a reader of the file expects them.
using json = nlohmann::ordered_json;

std::string layout_json()
{
    json fields = json::array();
    for (const bit_field& f : layout::all) {
        json names = json::object();
        for (const ctlword::value_record& v : named(f)) {
            names[std::string(v.name)] = v.value;
        }
        json reserved = json::array();
        json texts = json::array();
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            if (f.is_reserved(v)) {
                reserved.push_back(v);
            }
            texts.push_back(std::string(f.texts.of(v)));
        }
        fields.push_back({{"name", std::string(f.name)},
                          {"low", f.low},
                          {"width", f.width},
                          {"about", std::string(f.about)},
                          {"names", names},
                          {"reserved", reserved},
                          {"texts", texts}});
    }
    json bits = json::array();
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (reserved_bit(bit)) {
            bits.push_back(bit);
        }
    }
    json warnings = json::array();
    for (const ctlword::warning& w : layout::warnings) {
        warnings.push_back({{"field", std::string(w.when.name)},
                            {"value", w.is},
                            {"other", std::string(w.other.name)},
                            {"other_value", w.is_not},
                            {"before", std::string(layout::all[w.before].name)},
                            {"text", std::string(w.text)}});
    }
    const json out = {{"value_label", std::string(layout::value_label)},
                      {"fields", fields},
                      {"reserved_bits", bits},
                      {"warnings", warnings}};
    return out.dump(1) + "\n";
}

constexpr command commands[] = {
    {"layout-json", layout_json, "the layout, its texts and its warnings as JSON"},
};

}  // namespace

const exporter layout_json{commands};

}  // namespace derive
