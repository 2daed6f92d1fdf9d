// SPDX-License-Identifier: MIT
// The JSON Schema of a word's JSON row (python3 -m ctlword --json,
// Word.to_dict()), from the row's own description (core/rows.hpp): each
// member, and each field's definition, one of its values with that value's
// text.
#include <cstddef>
#include <iterator>
#include <string>

#if !__has_include(<nlohmann/json.hpp>)
#error                                                                                             \
    "ctlword-derive writes its JSON with nlohmann-json: install its headers (Debian: nlohmann-json3-dev) and configure again"
#endif
#include <nlohmann/json.hpp>

#include "derive.hpp"
#include "rows.hpp"

namespace derive {
namespace {

// Members in the order written here: the schema reads as the row does.
using json = nlohmann::ordered_json;

// Each member's JSON Schema; for the member that lists fields, its items'
// enum is the fields' names.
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
     R"({"description": "the fields whose values differ from the word before", "type": "array", "uniqueItems": true, "items": {}})",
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

json member_schema(const ctlword::row::member& m)
{
    for (const described& d : schemas) {
        if (d.member->name == m.name) {
            json schema = json::parse(d.schema);
            if (d.lists_fields) {
                json names = json::array();
                for (const bit_field& f : layout::all) {
                    names.push_back(std::string(f.name));
                }
                schema["items"]["enum"] = names;
            }
            return schema;
        }
    }
    return {};  // unreachable: every_member_described
}

// A field's definition: one of its values, each with its own text, a
// reserved value saying so and no other.
json field_schema(const bit_field& f)
{
    json values = json::array();
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        json one = {
            {"properties",
             {{"value", {{"const", v}}}, {"text", {{"const", std::string(f.texts.of(v))}}}}}};
        if (f.is_reserved(v)) {
            one["required"] = json::array({"reserved"});
        } else {
            one["not"] = {{"required", json::array({"reserved"})}};
        }
        values.push_back(one);
    }
    return {
        {"description", std::string(f.about)},
        {"type", "object"},
        {"required", json::array({"value", "text"})},
        {"additionalProperties", false},
        {"properties",
         {{"value", {{"type", "integer"}}},
          {"text", {{"type", "string"}}},
          {"reserved", {{"description", "a value the engine gives no meaning"}, {"const", true}}}}},
        {"oneOf", values}};
}

// The whole schema: every member of the row, in its order, each field's by
// reference to its definition.
std::string trace_schema()
{
    json properties = json::object();
    for (const ctlword::row::member& m : ctlword::row::before_fields) {
        properties[std::string(m.name)] = member_schema(m);
    }
    json defs = json::object();
    for (const bit_field& f : layout::all) {
        properties[std::string(f.name)] = {{"$ref", "#/$defs/" + std::string(f.name)}};
        defs[std::string(f.name)] = field_schema(f);
    }
    for (const ctlword::row::member& m : ctlword::row::after_fields) {
        properties[std::string(m.name)] = member_schema(m);
    }
    const json schema = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"title",
         "A drawing-control word, as python3 -m ctlword --json and Word.to_dict() give it"},
        {"type", "object"},
        {"required", json::array({std::string(ctlword::row::word.name)})},
        {"additionalProperties", false},
        {"properties", properties},
        {"$defs", defs},
    };
    return schema.dump(2) + "\n";
}

constexpr command commands[] = {
    {"trace-schema", trace_schema, "the JSON Schema of a word's JSON row"},
};

}  // namespace

const exporter schema{commands};

}  // namespace derive
