// SPDX-License-Identifier: MIT
// The parts of the JSON Schema of a word's JSON row (python3 -m ctlword
// --json, Word.to_dict()) that loop over the fields: each field's property
// and its definition, one of its values with that value's text. The
// template derive/templates/trace.schema.json.in holds the rest.
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"

namespace derive {
namespace {

using ctlword::escape::json;

std::string schema_properties()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        out += "    " + json(f.name) + R"(: {"$ref": "#/$defs/)" + std::string(f.name) + "\"},\n";
    }
    return out;
}

std::string schema_names()
{
    std::vector<std::string> names;
    for (const bit_field& f : layout::all) {
        names.push_back(json(f.name));
    }
    return joined(names, ", ") + "\n";
}

std::string schema_defs()
{
    std::vector<std::string> defs;
    for (const bit_field& f : layout::all) {
        std::vector<std::string> values;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            values.push_back(R"({"properties": {"value": {"const": )" + number(v) +
                             R"(}, "text": {"const": )" + json(f.texts.of(v)) + "}}}");
        }
        defs.push_back(
            "    " + json(f.name) + ": {\n      \"description\": " + json(f.about) +
            ",\n      \"type\": \"object\",\n      \"required\": [\"value\", \"text\"],\n"
            "      \"additionalProperties\": false,\n      \"properties\": {\"value\": "
            "{\"type\": \"integer\"}, \"text\": {\"type\": \"string\"}},\n"
            "      \"oneOf\": [\n        " +
            joined(values, ",\n        ") + "\n      ]\n    }");
    }
    return joined(defs, ",\n") + "\n";
}

constexpr command commands[] = {
    {"schema-properties", schema_properties, "the schema's property of each field"},
    {"schema-names", schema_names, "the fields' names, for the schema's changed"},
    {"schema-defs", schema_defs, "the schema's definition of each field"},
};

}  // namespace

const exporter schema{commands};

}  // namespace derive
