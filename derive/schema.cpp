// SPDX-License-Identifier: MIT
// The JSON Schema of a word's JSON row (python3 -m ctlword --json,
// Word.to_dict()), from the row's own description (core/rows.hpp): each
// member, and each field's definition, one of its values with that value's
// text. The template derive/templates/trace.schema.json.in holds the rest.
#include <cstddef>
#include <iterator>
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

// Each member's JSON Schema; for the member that lists fields, what comes
// before the list of the fields' names, which ends it with "]}}".
struct described {
    const ctlword::row::member* member;
    std::string_view schema;
    bool lists_fields = false;
};
constexpr described schemas[] = {
    {&ctlword::row::file,
     R"({"description": "the log the word is from; - for standard input", "type": "string"})"},
    {&ctlword::row::side,
     R"j({"description": "in --diff, which log the word is from: - the first, whose words were removed, + the second, whose words were added", "enum": ["-", "+"]})j"},
    {&ctlword::row::line,
     R"({"description": "its line in that log, from 1", "type": "integer", "minimum": 1})"},
    {&ctlword::row::offset,
     R"j({"description": "its byte offset in a dump (--raw)", "type": "integer", "minimum": 0})j"},
    {&ctlword::row::word, R"({"type": "integer", "minimum": 0, "maximum": 4294967295})"},
    {&ctlword::row::warning, R"({"description": "whether the report warns", "type": "boolean"})"},
    {&ctlword::row::changed,
     R"({"description": "the fields whose values differ from the word before", "type": "array", "uniqueItems": true, "items": {"enum": [)",
     true},
    {&ctlword::row::reserved_bits,
     R"({"description": "the reserved bits that are set, lowest first; only where any is", "type": "array", "minItems": 1, "uniqueItems": true, "items": {"type": "integer", "minimum": 0, "maximum": 31}})"},
    {&ctlword::row::wider,
     R"({"description": "true where the text read held more than 32 bits, read as the tool reads it (0xffffffff); only where it did", "const": true})"},
};

// Every member the rows have is described, once.
constexpr bool every_member_described()
{
    std::size_t found = 0;
    for (const ctlword::row::member& m : ctlword::row::before_fields) {
        for (const described& d : schemas) {
            found += d.member->name == m.name ? 1 : 0;
        }
    }
    for (const ctlword::row::member& m : ctlword::row::after_fields) {
        for (const described& d : schemas) {
            found += d.member->name == m.name ? 1 : 0;
        }
    }
    return found == ctlword::row::before_fields.size() + ctlword::row::after_fields.size() &&
           found == std::size(schemas);
}
static_assert(every_member_described(),
              "each member of a row has one schema in schemas, and no other");

std::string member_schema(const ctlword::row::member& m)
{
    for (const described& d : schemas) {
        if (d.member->name == m.name) {
            return "    " + json(m.name) + ": " + std::string(d.schema) +
                   (d.lists_fields ? schema_names() + "]}}" : "");
        }
    }
    return "";  // unreachable: every_member_described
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
