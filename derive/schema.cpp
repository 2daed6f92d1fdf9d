// SPDX-License-Identifier: MIT
// The JSON Schema of a word's JSON row (python3 -m ctlword --json,
// Word.to_dict()), from the row's own description (core/rows.hpp): each
// member, and each field's definition, one of its values with that value's
// text. The template derive/templates/trace.schema.json.in holds the rest.
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"
#include "rows.hpp"

namespace derive {
namespace {

using ctlword::escape::json;

std::string schema_names()
{
    std::vector<std::string> names;
    names.reserve(layout::all.size());
    for (const bit_field& f : layout::all) {
        names.push_back(json(f.name));
    }
    return joined(names, ", ");
}

std::string member_schema(const ctlword::row::member& m)
{
    return "    " + json(m.name) + ": " + std::string(m.schema) +
           (m.lists_fields ? schema_names() + "]}}" : "");
}

// Every member of the row, in its order, each field's by reference.
std::string schema_properties()
{
    std::vector<std::string> members;
    members.reserve(ctlword::row::before_fields.size() + layout::all.size() +
                    ctlword::row::after_fields.size());
    for (const ctlword::row::member& m : ctlword::row::before_fields) {
        members.push_back(member_schema(m));
    }
    for (const bit_field& f : layout::all) {
        members.push_back("    " + json(f.name) + R"(: {"$ref": "#/$defs/)" + std::string(f.name) +
                          "\"}");
    }
    for (const ctlword::row::member& m : ctlword::row::after_fields) {
        members.push_back(member_schema(m));
    }
    return joined(members, ",\n") + "\n";
}

// The member every row has.
std::string schema_required()
{
    return json(ctlword::row::word.name) + "\n";
}

std::string schema_defs()
{
    std::vector<std::string> defs;
    for (const bit_field& f : layout::all) {
        std::vector<std::string> values;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            // A reserved value says so, and no other does.
            const std::string reserved = f.is_reserved(v)
                                             ? R"(, "required": ["reserved"])"
                                             : R"(, "not": {"required": ["reserved"]})";
            values.push_back(R"({"properties": {"value": {"const": )" + number(v) +
                             R"(}, "text": {"const": )" + json(f.texts.of(v)) + "}}" + reserved +
                             "}");
        }
        defs.push_back(
            "    " + json(f.name) + ": {\n      \"description\": " + json(f.about) +
            ",\n      \"type\": \"object\",\n      \"required\": [\"value\", \"text\"],\n"
            "      \"additionalProperties\": false,\n      \"properties\": {\"value\": "
            "{\"type\": \"integer\"}, \"text\": {\"type\": \"string\"}, \"reserved\": "
            "{\"description\": \"a value the engine gives no meaning\", \"const\": true}},\n"
            "      \"oneOf\": [\n        " +
            joined(values, ",\n        ") + "\n      ]\n    }");
    }
    return joined(defs, ",\n") + "\n";
}

constexpr command commands[] = {
    {"schema-properties", schema_properties, "the schema's property of each member of a row"},
    {"schema-required", schema_required, "the member every row has"},
    {"schema-defs", schema_defs, "the schema's definition of each field"},
};

}  // namespace

const exporter schema{commands};

}  // namespace derive
