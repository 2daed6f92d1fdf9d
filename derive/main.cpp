// SPDX-License-Identifier: MIT
// ctlword-derive: prints what follows from the word's layout, for the build
// to make the files listed in derive/outputs.txt; ctlword_regen copies those
// with a committed copy into the source tree. In a cross build it runs under
// the emulator, like the tool.
//
// Its commands come from the exporters listed below, one file each (run it
// with no argument to see them). Three more take an argument: "fill
// TEMPLATE" writes a template with each placeholder replaced by a command's
// output, so that the prose stays in the template and only what loops over
// fields is made here; "blocks FILE" writes a document with each derived
// block made anew; "report HEXVAL" writes the tool's report of a word.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "derive.hpp"
#include "hexval.hpp"

namespace derive {
std::string report(std::uint32_t word);
std::string outputs_markdown(const std::string& manifest, std::string& error);
std::string trace_rows(const std::string& path, bool json, std::string& error);
std::string gtkwave_filter(const std::string& name, std::string& error);
std::string gtkwave_save(const std::string& filters);
}  // namespace derive

namespace {

constexpr const derive::exporter* exporters[] = {
    &derive::docs,          &derive::reports,   &derive::c_header,    &derive::python,
    &derive::schema,        &derive::registers, &derive::layout_json, &derive::wireshark,
    &derive::systemverilog, &derive::rust,      &derive::map,
};

const derive::command* find(std::string_view name)
{
    for (const derive::exporter* e : exporters) {
        for (const derive::command& c : *e) {
            if (name == c.name) {
                return &c;
            }
        }
    }
    return nullptr;
}

// What a command made, or why it could not.
struct made {
    std::string text;
    std::string error;
};

made read_file(const std::string& path)
{
    made out;
    out.text = derive::read_file(path, out.error);
    return out;
}

// A command's output by name, its manifest given; error set where there is
// no such command.
std::string run(std::string_view name, const std::string& manifest, std::string& error)
{
    if (name == "outputs-markdown") {
        return derive::outputs_markdown(manifest, error);
    }
    const derive::command* c = find(name);
    if (c == nullptr) {
        error = "no command " + std::string(name);
        return "";
    }
    return c->make();
}

made fill(const std::string& path, const std::string& manifest)
{
    made in = read_file(path);
    if (!in.error.empty()) {
        return in;
    }
    const std::string& text = in.text;
    static constexpr std::string_view open = "@derive:";
    std::string out;
    std::size_t at = 0;
    for (std::size_t mark = text.find(open); mark != std::string::npos;
         mark = text.find(open, at)) {
        const std::size_t name_at = mark + open.size();
        const std::size_t end = text.find('@', name_at);
        std::string error = end == std::string::npos ? "no end" : "";
        std::string part =
            error.empty()
                ? run(std::string_view(text).substr(name_at, end - name_at), manifest, error)
                : "";
        if (!error.empty()) {
            return {"", path + ": no command for the placeholder at byte " + derive::number(mark)};
        }
        if (!part.empty() && part.back() == '\n') {
            part.pop_back();
        }
        out += text.substr(at, mark - at) + part;
        at = end + 1;
    }
    return {out + text.substr(at), ""};
}

// The marks of a derived block: HTML comments in markdown, roff comments
// in anything else.
struct block_marks {
    std::string begin;  // before the block's command, at the start of a line
    std::string close;  // after the command, on its line
    std::string end;    // the line that ends the block
};

block_marks marks_of(const std::string& path)
{
    const bool markdown = path.size() >= 3 && path.compare(path.size() - 3, 3, ".md") == 0;
    if (markdown) {
        return {"<!-- derived: ", " -->", "<!-- end derived -->\n"};
    }
    return {".\\\" derived: ", "", ".\\\" end derived\n"};
}

// How many lines of text end before `to`, from `from`.
std::size_t lines_between(const std::string& text, std::size_t from, std::size_t to)
{
    return static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                               text.begin() + static_cast<std::ptrdiff_t>(to),
                                               '\n'));
}

// "FILE:LINE: what".
std::string at_line(const std::string& path, std::size_t line, const std::string& what)
{
    std::string out = path;
    out += ':';
    out += derive::number(line);
    out += ": ";
    out += what;
    return out;
}

// The document with each derived block made anew: between a line that
// starts with the begin mark and names a command, and the next line that
// is the end mark.
made blocks(const std::string& path, const std::string& manifest)
{
    made in = read_file(path);
    if (!in.error.empty()) {
        return in;
    }
    const block_marks m = marks_of(path);
    const std::string& text = in.text;
    std::string out;
    std::size_t at = 0;
    std::size_t line = 1;
    for (std::size_t mark = text.find(m.begin); mark != std::string::npos;
         mark = text.find(m.begin, at)) {
        line += lines_between(text, at, mark);
        const std::size_t name_end = text.find('\n', mark);
        std::string name = text.substr(mark + m.begin.size(), name_end - mark - m.begin.size());
        if (name.size() >= m.close.size() &&
            name.compare(name.size() - m.close.size(), m.close.size(), m.close) == 0) {
            name.erase(name.size() - m.close.size());
        }
        const std::size_t body = name_end == std::string::npos ? text.size() : name_end + 1;
        const std::size_t stop = text.find(m.end, body);
        if (name_end == std::string::npos || stop == std::string::npos || text[stop - 1] != '\n') {
            return {"", at_line(path, line, "the block \"" + name + "\" has no end mark")};
        }
        std::string error;
        const std::string part = run(name, manifest, error);
        if (!error.empty()) {
            return {"", at_line(path, line, "no command for the block \"" + name + "\"")};
        }
        out.append(text, at, body - at);
        out += part;
        out += m.end;
        line += lines_between(text, mark, stop + m.end.size());
        at = stop + m.end.size();
    }
    return {out + text.substr(at), ""};
}

made report(const std::string& hexval, const std::string& /*manifest*/)
{
    return {derive::report(read_hexval(hexval.c_str())), ""};
}

made trace_table(const std::string& log, const std::string& /*manifest*/)
{
    made out;
    out.text = derive::trace_rows(log, false, out.error);
    return out;
}

made trace_json(const std::string& log, const std::string& /*manifest*/)
{
    made out;
    out.text = derive::trace_rows(log, true, out.error);
    return out;
}

made gtkwave_filter(const std::string& field, const std::string& /*manifest*/)
{
    made out;
    out.text = derive::gtkwave_filter(field, out.error);
    return out;
}

made gtkwave_save(const std::string& filters, const std::string& /*manifest*/)
{
    return {derive::gtkwave_save(filters), ""};
}

// The commands that take an argument.
struct argument_command {
    std::string_view name;
    std::string_view argument;
    made (*make)(const std::string& argument, const std::string& manifest);
};

constexpr argument_command argument_commands[] = {
    {"fill", "TEMPLATE", fill},
    {"blocks", "FILE", blocks},
    {"report", "HEXVAL", report},
    {"trace-table", "LOG", trace_table},
    {"trace-json", "LOG", trace_json},
    {"gtkwave-filter", "FIELD", gtkwave_filter},
    {"gtkwave-save", "FOLDER", gtkwave_save},
};

std::string usage()
{
    std::string out = "usage: ctlword-derive [-o FILE] [-m MANIFEST] COMMAND\n";
    for (const argument_command& c : argument_commands) {
        out += "       ctlword-derive [-o FILE] [-m MANIFEST] " + std::string(c.name) + " " +
               std::string(c.argument) + "\n";
    }
    out += "COMMAND is one of:\n";
    for (const derive::exporter* e : exporters) {
        for (const derive::command& c : *e) {
            std::string name(c.name);
            name.resize(std::max<std::size_t>(name.size(), 20), ' ');
            out += "  " + name + " " + std::string(c.what) + "\n";
        }
    }
    return out + "  outputs-markdown     the files made from the table, from MANIFEST\n"
                 "fill writes TEMPLATE with each @derive:COMMAND@ replaced by what COMMAND\n"
                 "prints, less its last line feed. blocks writes FILE with the lines between\n"
                 "each derived: COMMAND mark and the end derived mark after it replaced by\n"
                 "what COMMAND prints (HTML comments in markdown, roff comments otherwise).\n"
                 "report writes the tool's report of HEXVAL; trace-table and trace-json the\n"
                 "trace table's rows of LOG, each line a word. gtkwave-filter writes GTKWave's\n"
                 "translate filter file of FIELD; gtkwave-save a GTKWave save file that shows\n"
                 "the signals of --vcd, each field with its filter from FOLDER/FIELD.txt.\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string out_path;
    std::string manifest;
    while (args.size() >= 2 && (args[0] == "-o" || args[0] == "-m")) {
        (args[0] == "-o" ? out_path : manifest) = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    made result;
    const argument_command* with = nullptr;
    for (const argument_command& c : argument_commands) {
        with = args.size() == 2 && args[0] == c.name ? &c : with;
    }
    if (with != nullptr) {
        result = with->make(args[1], manifest);
    } else if (args.size() == 1 && (find(args[0]) != nullptr || args[0] == "outputs-markdown")) {
        result.text = run(args[0], manifest, result.error);
    } else {
        static_cast<void>(std::fputs(usage().c_str(), stderr));
        return 2;
    }
    if (!result.error.empty()) {
        static_cast<void>(std::fprintf(stderr, "ctlword-derive: %s\n", result.error.c_str()));
        return 1;
    }
    std::FILE* out = out_path.empty() ? stdout : std::fopen(out_path.c_str(), "wb");
    const bool written =
        out != nullptr &&
        std::fwrite(result.text.data(), 1, result.text.size(), out) == result.text.size() &&
        std::fflush(out) == 0;
    if (!written || (out != stdout && std::fclose(out) != 0)) {
        static_cast<void>(std::fprintf(stderr, "ctlword-derive: %s: %s\n",
                                       out_path.empty() ? "standard output" : out_path.c_str(),
                                       std::strerror(errno)));
        return 1;
    }
    return 0;
}
