// SPDX-License-Identifier: MIT
// The word for Wireshark: the parts of the dissector ctlword.lua that loop
// over the fields and the warnings (the template,
// derive/templates/ctlword.lua.in, holds the rest): each field as a
// ProtoField with its mask and its values' texts, and each warning's rule.
#include <string>
#include <vector>

#include "contracts.hpp"
#include "derive.hpp"
#include "escape.hpp"
#include "prose.hpp"

namespace derive {
namespace {

std::string lua_string(std::string_view text)
{
    return ctlword::escape::lua_literal(text);
}

std::string lua_fields()
{
    std::string out = "local fields = {}\nlocal order = {}\nlocal bits = {}\n";
    out += R"(fields.word = ProtoField.uint32("ctlword.word", "Word", base.HEX))"
           "\n";
    for (const bit_field& f : layout::all) {
        const std::string name(f.name);
        out += "local " + name + "_texts = {";
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            out += (v == 0 ? "" : ", ") + std::string("[") + number(v) +
                   "] = " + lua_string(f.texts.of(v));
        }
        out += "}\n";
        const std::string abbreviation = "ctlword." + name;
        out += "fields." + name + " = ProtoField.uint32(" + lua_string(abbreviation) + ", ";
        out += lua_string(name) + ", base.DEC, " + name + "_texts, ";
        out += ctlword::prose::hex_literal(f.mask()) + ", " + lua_string(f.about) + ")\n";
        out += "order[#order + 1] = " + lua_string(name) + "\n";
        out += "bits." + name + " = {low = " + number(f.low) + ", width = " + number(f.width) +
               ", reserved = {";
        std::string sep;
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            if (f.is_reserved(v)) {
                out += sep + "[" + number(v) + "] = true";
                sep = ", ";
            }
        }
        out += "}}\n";
    }
    // Given the word's reserved bits in place, not the value under a mask,
    // which Wireshark would show shifted down to bit 0.
    out += "fields.reserved_bits = ProtoField.uint32(\"ctlword.reserved_bits\", \"reserved bits\", "
           "base.HEX, nil, nil, \"the bits that belong to no field, in place\")\n";
    out += "local reserved_bits = {";
    std::string sep;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (((layout::reserved >> bit) & 1U) != 0) {
            out += sep + number(bit);
            sep = ", ";
        }
    }
    return out + "}\n";
}

std::string lua_warnings()
{
    std::vector<std::string> rules;
    rules.reserve(layout::warnings.size());
    for (const ctlword::warning& w : layout::warnings) {
        rules.push_back("    {low = " + number(w.when.low) + ", width = " + number(w.when.width) +
                        ", value = " + number(w.is) + ", other_low = " + number(w.other.low) +
                        ", other_width = " + number(w.other.width) + ", other_value = " +
                        number(w.is_not) + ", text = " + lua_string(w.text) + "}");
    }
    return joined(rules, ",\n") + "\n";
}

// The display filter of the words the report warns of.
std::string warning_filter()
{
    std::vector<std::string> each;
    each.reserve(layout::warnings.size());
    for (const ctlword::warning& w : layout::warnings) {
        each.push_back("ctlword." + std::string(w.when.name) + " == " + number(w.is) +
                       " && ctlword." + std::string(w.other.name) + " != " + number(w.is_not));
    }
    return joined(each, " || ") + "\n";
}

// The docs' example: the words the tool warns of, picked by tshark, and
// tshark's count of them.
std::string tshark_markdown()
{
    std::string filter = warning_filter();
    filter.pop_back();
    return "    python3 -m ctlword --find '0xfe803e00 0x([0-9a-f]+)' --pcap words.pcap mmio.log\n"
           "    tshark -X lua_script:/usr/share/ctlword/ctlword.lua -r words.pcap \\\n"
           "        -Y '" +
           filter +
           "'\n"
           "    tshark -X lua_script:/usr/share/ctlword/ctlword.lua -r words.pcap -q -z expert\n";
}

// Wireshark's name of the capture's link type, and the bytes of a packet's
// word.
std::string lua_link()
{
    return std::string(ctlword::contract::link_name) + "\n";
}

std::string lua_packet_bytes()
{
    return number(ctlword::contract::packet_bytes) + "\n";
}

constexpr command commands[] = {
    {"lua-link", lua_link, "Wireshark's name of the capture's link type"},
    {"lua-packet-bytes", lua_packet_bytes, "the bytes of a packet's word"},
    {"lua-fields", lua_fields, "the Wireshark dissector's fields"},
    {"lua-warnings", lua_warnings, "the Wireshark dissector's warnings"},
    {"warning-filter", warning_filter, "the display filter of the words the report warns of"},
    {"tshark-markdown", tshark_markdown, "the docs' example of that filter in tshark"},
};

}  // namespace

const exporter wireshark{commands};

}  // namespace derive
