// SPDX-License-Identifier: MIT
// The word as a SystemVerilog package, for the engine's testbenches: each
// field's low bit, width and mask, an enum of its named values (the C
// header's names), a packed struct of the whole word in bit order with the
// reserved bits as members of their own, the warning's rule, the reserved
// mark, and each value's short name and report text. It is written in what
// Verilator and Icarus Verilog both read: no enum method, no cast by type.
#include <string>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"
#include "prose.hpp"

namespace derive {
namespace {

// A text as a SystemVerilog string literal: the table's texts and names
// are printable ASCII (the compiler checks it), where C's literal is
// SystemVerilog's too.
std::string quoted(std::string_view text)
{
    return ctlword::escape::c_literal(text);
}

// A word as a 32-bit SystemVerilog literal: 32'h81008000.
std::string hex32(std::uint32_t v)
{
    std::string out = "32'h";
    ctlword::prose::append_digits8(out, v);
    return out;
}

std::string sized(const bit_field& f, std::uint32_t v)
{
    return number(f.width) + "'d" + number(v);
}

std::string bits_of(const bit_field& f)
{
    return "word[" + number(high(f)) + ":" + number(f.low) + "]";
}

std::string sv_params()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        const std::string name = upper(f.name);
        out +=
            "  // " + std::string(f.name) + ": " + std::string(f.about) + " (" + range(f) + ")\n";
        out += "  localparam int " + name + "_LOW = " + number(f.low) + ";\n";
        out += "  localparam int " + name + "_WIDTH = " + number(f.width) + ";\n";
        out += "  localparam logic [31:0] " + name + "_MASK = " + hex32(f.mask()) + ";\n";
    }
    out += "  // The bits no field covers.\n";
    out += "  localparam logic [31:0] RESERVED_MASK = " + hex32(layout::reserved) + ";\n";
    return out;
}

std::string sv_enums()
{
    std::string out;
    for (const bit_field& f : layout::all) {
        const std::vector<ctlword::value_record> names = named(f);
        if (names.empty()) {
            continue;
        }
        out += "  typedef enum logic [" + number(f.width - 1) + ":0] {\n";
        std::vector<std::string> members;
        members.reserve(names.size());
        for (const ctlword::value_record& v : names) {
            members.push_back("    " + upper(f.name) + "_" + upper(v.name) + " = " +
                              sized(f, v.value));
        }
        out += joined(members, ",\n") + "\n  } " + std::string(f.name) + "_e;\n";
    }
    return out;
}

// The members from bit 31 down: each field, and each run of reserved bits.
std::string sv_struct()
{
    std::string out = "  typedef struct packed {\n";
    for (const bit_run& run : runs_from_the_top()) {
        if (run.field == nullptr) {
            out += "    logic [" + number(run.high) + ":" + number(run.low) + "] reserved_" +
                   number(run.high) + (run.low == run.high ? "" : "_" + number(run.low)) + ";\n";
        } else {
            out += "    logic [" + number(run.field->width - 1) + ":0] " +
                   std::string(run.field->name) + ";\n";
        }
    }
    return out + "  } control_word_t;\n";
}

std::string sv_functions()
{
    std::string out;
    // The warning's rule.
    out += "  // Whether the report warns of the word: the rule reads a few of its bits.\n";
    out += "  /* verilator lint_off UNUSEDSIGNAL */\n";
    out += "  function automatic logic warns(logic [31:0] word);\n    return ";
    std::vector<std::string> rules;
    rules.reserve(layout::warnings.size());
    for (const ctlword::warning& w : layout::warnings) {
        rules.push_back("(" + bits_of(w.when) + " == " + sized(w.when, w.is) + " && " +
                        bits_of(w.other) + " != " + sized(w.other, w.is_not) + ")");
    }
    out += (rules.empty() ? std::string("1'b0") : joined(rules, " || ")) +
           ";\n  endfunction\n  /* verilator lint_on UNUSEDSIGNAL */\n\n";
    // A reserved value or a set reserved bit.
    out += "  // Whether the word holds a value the engine gives no meaning, or sets a\n"
           "  // reserved bit.\n";
    out += "  function automatic logic reserved(logic [31:0] word);\n    return (word & "
           "RESERVED_MASK) != 0";
    for (const bit_field& f : layout::all) {
        for (std::uint32_t v = 0; v <= f.max(); ++v) {
            if (f.is_reserved(v)) {
                out += "\n      || " + bits_of(f) + " == " + sized(f, v);
            }
        }
    }
    out += ";\n  endfunction\n";
    // Each value's name and text.
    for (const bit_field& f : layout::all) {
        const std::string width = "logic [" + number(f.width - 1) + ":0]";
        out += "\n  // The short name of a value of " + std::string(f.name) +
               ", \"\" for one without.\n";
        out += "  function automatic string " + std::string(f.name) + "_name(" + width +
               " value);\n    case (value)\n";
        for (const ctlword::value_record& v : named(f)) {
            out += "      " + sized(f, v.value) + ": return " + quoted(v.name) + ";\n";
        }
        out += "      default: return \"\";\n    endcase\n  endfunction\n";
        out += "  // The report's text of a value of " + std::string(f.name) + ".\n";
        out += "  function automatic string " + std::string(f.name) + "_text(" + width +
               " value);\n    case (value)\n";
        std::uint32_t v = 0;
        for (; v < f.max(); ++v) {
            out += "      " + sized(f, v) + ": return " + quoted(f.texts.of(v)) + ";\n";
        }
        out += "      default: return " + quoted(f.texts.of(v)) + ";\n    endcase\n  endfunction\n";
    }
    return out;
}

constexpr command commands[] = {
    {"sv-params", sv_params, "the SystemVerilog package's low bit, width and mask of each field"},
    {"sv-enums", sv_enums, "the SystemVerilog package's enum of each field's named values"},
    {"sv-struct", sv_struct, "the SystemVerilog package's packed struct of the word"},
    {"sv-functions", sv_functions,
     "the SystemVerilog package's rule, reserved mark, names and texts"},
};

}  // namespace

const exporter systemverilog{commands};

}  // namespace derive
