// SPDX-License-Identifier: MIT
// A condition on a word's fields, as the trace table's --where and the
// module's where() take it, parsed here and never evaluated as code:
//
//   condition  := either ("or" either)*
//   either     := negation ("and" negation)*
//   negation   := "not" negation | atom
//   atom       := "(" condition ")" | "warns" | "reserved"
//               | FIELD [("==" | "!=" | "<" | "<=" | ">" | ">=") VALUE]
//               | FIELD "in" "(" VALUE ("," VALUE)* ")"
//   VALUE      := a number, decimal or 0x hexadecimal, the short name of
//                 one of the field's values, in either case, or the text
//                 the report gives one value: bare where it is one word
//                 (bop == S), else in quotes ("bop == 'D&~S'")
//
// A field alone holds when its value is not 0; "warns" when the report
// warns; "reserved" when a field holds a reserved value or a reserved bit
// is set. A name that is no field's, a value too wide for its field, a
// name or text that is none of its values, or a text that several values
// share, is refused in one line that names it and what there is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <ctlword/control_word.hpp>

#include "prose.hpp"

namespace ctlword {

// The value of the field that a short name names, in either case, as the
// enum's members and the report spell it ("name", "NAME"); none where no
// value of the field has the name. The module's encode and the conditions
// read a name so.
inline std::optional<std::uint32_t> value_named(const bit_field& f, std::string_view given)
{
    std::string lower(given);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const value_record& v : f.lines) {
        if (v.named() && v.name == lower) {
            return v.value;
        }
    }
    return std::nullopt;
}

// The values of the field that a text gives, as the module's encode and
// replace and the conditions read one: the value a short name names (in
// either case), else every value whose text the report gives is this one.
// One value is an answer; none, or more than one, is for the caller to
// refuse.
inline std::vector<std::uint32_t> values_given(const bit_field& f, std::string_view given)
{
    if (const std::optional<std::uint32_t> v = value_named(f, given)) {
        return {*v};
    }
    std::vector<std::uint32_t> texted;
    for (std::uint32_t v = 0; v <= f.max(); ++v) {
        if (f.texts.of(v) == given) {
            texted.push_back(v);
        }
    }
    return texted;
}

class condition {
public:
    // The condition the text gives, or why there is none (error).
    static condition parse(std::string_view text, std::string& error)
    {
        condition c;
        parser p{text, c.nodes_, error};
        p.next();
        c.root_ = p.either_of();
        if (error.empty() && p.token != end) {
            p.fail("'" + std::string(p.token) + "' where the condition should end");
        }
        return c;
    }

    [[nodiscard]] bool operator()(const control_word& w) const noexcept
    {
        return always() || holds(root_, w);
    }

    // Whether it holds for every word: no condition was given.
    [[nodiscard]] bool always() const noexcept { return nodes_.empty(); }

    // Whether the condition reads the word's reserved bits ("reserved"),
    // which no field's value holds.
    [[nodiscard]] bool reads_reserved_bits() const noexcept
    {
        return std::any_of(nodes_.begin(), nodes_.end(),
                           [](const node& n) { return n.kind == kinds::reserved; });
    }

private:
    enum class kinds : unsigned char { any, all, negation, warns, reserved, compare, member };
    enum class ops : unsigned char { nonzero, eq, ne, lt, le, gt, ge };
    struct node {
        kinds kind;
        ops op = ops::nonzero;
        const bit_field* field = nullptr;
        std::vector<std::uint32_t> values;
        std::size_t left = 0;
        std::size_t right = 0;
    };

    static constexpr std::string_view end{};

    [[nodiscard]] bool holds(std::size_t at, const control_word& w) const noexcept
    {
        const node& n = nodes_[at];
        switch (n.kind) {
        case kinds::any:
            return holds(n.left, w) || holds(n.right, w);
        case kinds::all:
            return holds(n.left, w) && holds(n.right, w);
        case kinds::negation:
            return !holds(n.left, w);
        case kinds::warns:
            return warns(w);
        case kinds::reserved:
            return any_reserved(w);
        case kinds::member: {
            const std::uint32_t v = n.field->of(w);
            return std::any_of(n.values.begin(), n.values.end(),
                               [v](std::uint32_t m) { return m == v; });
        }
        case kinds::compare:
            break;
        }
        const std::uint32_t v = n.field->of(w);
        const std::uint32_t m = n.values.empty() ? 0 : n.values[0];
        switch (n.op) {
        case ops::nonzero:
            return v != 0;
        case ops::eq:
            return v == m;
        case ops::ne:
            return v != m;
        case ops::lt:
            return v < m;
        case ops::le:
            return v <= m;
        case ops::gt:
            return v > m;
        case ops::ge:
            return v >= m;
        }
        return false;
    }

    static bool any_reserved(const control_word& w) noexcept
    {
        bool any = (w.word & layout::reserved) != 0;
        for (const bit_field& f : layout::all) {
            any = any || f.is_reserved(f.of(w));
        }
        return any;
    }

    // A recursive descent over the text's tokens: names, numbers, the
    // comparisons, parentheses and commas.
    struct parser {
        std::string_view text;
        std::vector<node>& nodes;
        std::string& error;
        std::size_t at = 0;
        std::string_view token{};

        void fail(const std::string& what)
        {
            if (error.empty()) {
                error = what;
            }
            token = end;
            at = text.size();
        }

        static bool name_char(char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_';
        }

        void next()
        {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
                ++at;
            }
            const std::size_t from = at;
            if (at >= text.size()) {
                token = end;
                return;
            }
            if (name_char(text[at])) {
                while (at < text.size() && name_char(text[at])) {
                    ++at;
                }
            } else if (text.substr(at, 2) == "==" || text.substr(at, 2) == "!=" ||
                       text.substr(at, 2) == "<=" || text.substr(at, 2) == ">=") {
                at += 2;
            } else if (std::string_view("()<>,").find(text[at]) != std::string_view::npos) {
                ++at;
            } else if (text[at] == '"' || text[at] == '\'') {
                const std::size_t close = text.find(text[at], at + 1);
                if (close == std::string_view::npos) {
                    fail("a " + std::string(1, text[at]) + " without its end");
                    return;
                }
                at = close + 1;
            } else {
                fail("'" + std::string(text.substr(at, 1)) + "' is no part of a condition");
                return;
            }
            token = text.substr(from, at - from);
        }

        std::size_t add(node n)
        {
            nodes.push_back(std::move(n));
            return nodes.size() - 1;
        }

        std::size_t either_of()
        {
            std::size_t left = all_of();
            while (error.empty() && token == "or") {
                next();
                const std::size_t right = all_of();
                left = add({kinds::any, ops::nonzero, nullptr, {}, left, right});
            }
            return left;
        }

        std::size_t all_of()
        {
            std::size_t left = negation();
            while (error.empty() && token == "and") {
                next();
                const std::size_t right = negation();
                left = add({kinds::all, ops::nonzero, nullptr, {}, left, right});
            }
            return left;
        }

        std::size_t negation()
        {
            if (token == "not") {
                next();
                const std::size_t inner = negation();
                return add({kinds::negation, ops::nonzero, nullptr, {}, inner, 0});
            }
            return atom();
        }

        std::size_t atom()
        {
            if (token == "(") {
                next();
                const std::size_t inner = either_of();
                if (token != ")") {
                    fail("a '(' without its ')'");
                }
                next();
                return inner;
            }
            if (token == "warns" || token == "reserved") {
                const kinds k = token == "warns" ? kinds::warns : kinds::reserved;
                next();
                return add({k, ops::nonzero, nullptr, {}, 0, 0});
            }
            if (token == end || !name_char(token[0])) {
                fail(token == end ? "the condition ends where a field should stand"
                                  : "'" + std::string(token) + "' where a field should stand");
                return 0;
            }
            const bit_field* f = layout::find(token);
            if (f == nullptr) {
                std::vector<std::string> names;
                names.reserve(layout::all.size());
                for (const bit_field& g : layout::all) {
                    names.emplace_back(g.name);
                }
                fail("no field is named '" + std::string(token) + "' (there are " +
                     prose::listed(names) + ", and warns and reserved)");
                return 0;
            }
            next();
            if (token == "in") {
                next();
                node n{kinds::member, ops::nonzero, f, {}, 0, 0};
                if (token != "(") {
                    fail("'in' takes a list of values in parentheses");
                    return 0;
                }
                do {
                    next();
                    n.values.push_back(value_of(*f));
                } while (error.empty() && token == ",");
                if (token != ")") {
                    fail("a '(' without its ')'");
                }
                next();
                return add(std::move(n));
            }
            static constexpr std::pair<std::string_view, ops> comparisons[] = {
                {"==", ops::eq}, {"!=", ops::ne}, {"<", ops::lt},
                {"<=", ops::le}, {">", ops::gt},  {">=", ops::ge},
            };
            for (const auto& [spelt, op] : comparisons) {
                if (token == spelt) {
                    next();
                    node n{kinds::compare, op, f, {}, 0, 0};
                    n.values.push_back(value_of(*f));
                    return add(std::move(n));
                }
            }
            return add({kinds::compare, ops::nonzero, f, {}, 0, 0});
        }

        static bool quoted(std::string_view token) { return token[0] == '"' || token[0] == '\''; }

        // A value of the field: a number that fits it, one of its names, or
        // the text of one value.
        std::uint32_t value_of(const bit_field& f)
        {
            const std::string_view given = token;
            if (given != end && quoted(given)) {
                next();
                return named(f, given.substr(1, given.size() - 2));
            }
            if (given == end || !name_char(given[0])) {
                fail("a value of " + std::string(f.name) + " should stand where " +
                     (given == end ? std::string("the condition ends")
                                   : "'" + std::string(given) + "' does"));
                return 0;
            }
            next();
            return given[0] >= '0' && given[0] <= '9' ? number_of(f, given) : named(f, given);
        }

        static int digit_of(char c)
        {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : 99;
        }

        // A number, decimal or 0x hexadecimal, that fits the field. A
        // decimal one with a leading 0 is refused: C reads it as octal, and
        // the tool as hexadecimal, so what it means cannot be told.
        std::uint32_t number_of(const bit_field& f, std::string_view given)
        {
            const bool hex =
                given.size() > 2 && given[0] == '0' && (given[1] == 'x' || given[1] == 'X');
            if (!hex && given.size() > 1 && given[0] == '0' &&
                given.find_first_not_of("0123456789") == std::string_view::npos) {
                fail("'" + std::string(given) +
                     "' has a leading 0, which C reads as octal and the tool as hexadecimal: "
                     "write the number without it, or with 0x");
                return 0;
            }
            const unsigned base = hex ? 16U : 10U;
            std::uint64_t v = 0;
            for (const char c : given.substr(hex ? 2 : 0)) {
                const int digit = digit_of(c);
                if (digit >= static_cast<int>(base)) {
                    fail("'" + std::string(given) + "' is no number");
                    return 0;
                }
                v = std::min<std::uint64_t>(v * base + static_cast<unsigned>(digit),
                                            std::uint64_t{1} << 32);
            }
            if (v > f.max()) {
                fail(std::string(f.name) + " is from 0 to " + std::to_string(f.max()) + ", not " +
                     std::string(given));
                return 0;
            }
            return static_cast<std::uint32_t>(v);
        }

        // One of the field's values by its short name, in either case, or
        // by the text of one value.
        std::uint32_t named(const bit_field& f, std::string_view given)
        {
            const std::vector<std::uint32_t> values = values_given(f, given);
            if (values.size() == 1) {
                return values[0];
            }
            if (values.size() > 1) {
                fail(std::string(f.name) + ": '" + std::string(given) + "' is the text of " +
                     prose::listed(values) + "; give one of them as a number");
                return 0;
            }
            std::vector<std::string> names;
            names.reserve(f.lines.count);
            for (const value_record& v : f.lines) {
                if (v.named()) {
                    names.emplace_back(v.name);
                }
            }
            fail("no value of " + std::string(f.name) + " has the name or the text '" +
                 std::string(given) + "' (there are " + prose::listed(names) +
                 ", the texts, or a number from 0 to " + std::to_string(f.max()) + ")");
            return 0;
        }
    };

    std::vector<node> nodes_;
    std::size_t root_ = 0;
};

}  // namespace ctlword
