// SPDX-License-Identifier: MIT
// The Rust crate's table (rust/src/table.rs): each field's shift, mask,
// const getter and setter, an enum of its named values, and the records the
// crate's Display reads to write the tool's report. The crate's own code,
// rust/src/lib.rs, holds no fact of the table.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "derive.hpp"
#include "escape.hpp"
#include "prose.hpp"

namespace derive {
namespace {

// A Rust string literal of a text: the table's texts and names are
// printable ASCII (the compiler checks it), where C's literal, the quote and
// the backslash escaped, is Rust's too.
std::string literal(std::string_view text)
{
    return ctlword::escape::c_literal(text);
}

// A word in hexadecimal as Rust writes a mask: 0x8100_8000.
std::string hex(std::uint32_t v)
{
    const std::string digits = ctlword::prose::hex_literal(v);
    return digits.substr(0, 6) + "_" + digits.substr(6);
}

std::string value_type(const bit_field& f)
{
    return f.width <= 8 ? "u8" : f.width <= 16 ? "u16" : "u32";
}

// Each piece at the end of out, in order.
void put(std::string& out, std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces) {
        out.append(piece);
    }
}

// The field's texts, or its reserved values, with a separator between each two.
std::string values_listed(const bit_field& f, bool reserved, std::string_view separator = ", ")
{
    std::vector<std::string> values;
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        if (!reserved || f.is_reserved(v)) {
            values.push_back(reserved ? number(v) : literal(f.texts.of(v)));
        }
    }
    return joined(values, separator);
}

// The field's const getter and setter.
void accessors(std::string& out, const bit_field& f)
{
    const std::string name(f.name);
    const std::string type = value_type(f);
    const std::string big = upper(f.name);
    const std::string max = number(f.max());
    const std::string wider = literal("the value is wider than " + name);
    put(out, {"    /// ", f.about, " (", range(f), ").\n    #[must_use]\n    pub const fn ", name,
              "(self) -> ", type, " {\n        ((self.0 & ", big, "_MASK) >> ", big, "_SHIFT) as ",
              type, "\n    }\n"});
    put(out, {"    /// The word with ",
              name,
              " set to `value`, which must fit its ",
              number(f.width),
              f.width == 1 ? " bit" : " bits",
              ".\n    ///\n    /// # Panics\n    ///\n",
              "    /// Where `value` is wider than ",
              name,
              ": a value never loses bits unseen.\n",
              "    #[must_use]\n    pub const fn with_",
              name,
              "(self, value: ",
              type,
              ") -> Self {\n        assert!((value as u32) <= ",
              max,
              ", ",
              wider,
              ");\n",
              "        Self((self.0 & !",
              big,
              "_MASK) | ((value as u32) << ",
              big,
              "_SHIFT))\n    }\n"});
}

// The enum of the field's named values, its TryFrom and its names.
void named_enum(std::string& out, const bit_field& f)
{
    const std::vector<ctlword::value_record> names = named(f);
    const std::string type = camel(f.name);
    const std::string value = value_type(f);
    put(out, {"\n/// The named values of ", f.name, ": ", f.about, ".\n",
              "#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]\n#[repr(", value, ")]\npub enum ",
              type, " {\n"});
    for (const ctlword::value_record& v : names) {
        put(out, {"    /// ", number(v.value), ": ", f.texts.of(v.value), "\n    ", camel(v.name),
                  " = ", number(v.value), ",\n"});
    }
    put(out, {"}\n\nimpl TryFrom<", value, "> for ", type, " {\n    type Error = Unnamed;\n\n",
              "    fn try_from(value: ", value,
              ") -> Result<Self, Unnamed> {\n        match value {\n"});
    for (const ctlword::value_record& v : names) {
        put(out, {"            ", number(v.value), " => Ok(Self::", camel(v.name), "),\n"});
    }
    const std::string reserved = values_listed(f, true, " | ");
    put(out,
        {"            _ => Err(Unnamed { field: ", literal(f.name),
         ", value: u32::from(value), reserved: ",
         reserved.empty() ? "false" : "matches!(value, " + reserved + ")",
         " }),\n        }\n    }\n}\n\nimpl ", type, " {\n",
         "    /// The value's short name, as the C header and the report name it.\n",
         "    #[must_use]\n    pub const fn name(self) -> &'static str {\n        match self {\n"});
    for (const ctlword::value_record& v : names) {
        put(out, {"            Self::", camel(v.name), " => ", literal(v.name), ",\n"});
    }
    out += "        }\n    }\n}\n";
}

// The records the crate's Display writes the report from.
void records(std::string& out)
{
    put(out, {"\n/// Every field, lowest bit first, as the report reads them.\npub const FIELDS: "
              "[Field; ",
              number(layout::all.size()), "] = [\n"});
    for (const bit_field& f : layout::all) {
        std::vector<std::string> names;
        for (const ctlword::value_record& v : named(f)) {
            names.push_back("(" + number(v.value) + ", " + literal(v.name) + ")");
        }
        put(out,
            {"    Field {\n        name: ", literal(f.name), ",\n        shift: ", number(f.low),
             ",\n        width: ", number(f.width), ",\n        label: ", literal(f.label),
             ",\n        suffix: ", literal(f.suffix), ",\n        texts: &[",
             values_listed(f, false), "],\n        names: &[", joined(names, ", "),
             "],\n        reserved: &[", values_listed(f, true), "],\n    },\n"});
    }
    put(out, {"];\n\n/// The report's warnings, in their order.\npub const WARNINGS: [Warning; ",
              number(layout::warnings.size()), "] = [\n"});
    for (const ctlword::warning& w : layout::warnings) {
        put(out, {"    Warning {\n        field: ", number(layout::index_of(w.when)),
                  ",\n        value: ", number(w.is), ",\n        other: ",
                  number(layout::index_of(w.other)), ",\n        other_value: ", number(w.is_not),
                  ",\n        before: ", number(w.before), ",\n        text: ", literal(w.text),
                  ",\n    },\n"});
    }
    out += "];\n";
}

std::string rust_table()
{
    std::string out =
        "// SPDX-License-Identifier: MIT\n"
        "// The table of fields, for the crate: made by ctlword-derive from the decoder's\n"
        "// table of fields; do not edit it by hand (cmake --build build --target\n"
        "// ctlword_regen writes it anew).\n\n"
        "use crate::{ControlWord, Field, Unnamed, Warning};\n\n";
    put(out, {"/// The label of the report's first line, before the word as a signed number.\n",
              "pub const VALUE_LABEL: &str = ", literal(layout::value_label), ";\n\n",
              "/// The bits no field covers.\npub const RESERVED_MASK: u32 = ",
              hex(layout::reserved), ";\n\n"});
    for (const bit_field& f : layout::all) {
        const std::string big = upper(f.name);
        put(out, {"/// The lowest bit of ", f.name, ": ", f.about, ".\npub const ", big,
                  "_SHIFT: u32 = ", number(f.low), ";\n/// The bits of ", f.name,
                  ", in place.\npub const ", big, "_MASK: u32 = ", hex(f.mask()), ";\n"});
    }
    out += "\nimpl ControlWord {\n";
    for (const bit_field& f : layout::all) {
        accessors(out, f);
    }
    out += "}\n";
    for (const bit_field& f : layout::all) {
        if (!named(f).empty()) {
            named_enum(out, f);
        }
    }
    records(out);
    return out;
}

constexpr command commands[] = {
    {"rust-table", rust_table, "the Rust crate's table of fields"},
};

}  // namespace

const exporter rust{commands};

}  // namespace derive
