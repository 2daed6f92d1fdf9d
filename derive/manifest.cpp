// SPDX-License-Identifier: MIT
// The list of files made from the table, derive/outputs.txt, as the README
// shows it.
#include <string>
#include <vector>

#include "derive.hpp"

namespace derive {
namespace {

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', at)) {
        out.push_back(trimmed(line.substr(at, bar - at)));
        at = bar + 1;
    }
    out.push_back(trimmed(line.substr(at)));
    return out;
}

std::string code(const std::string& text)
{
    return text == "-" ? "" : "`" + text + "`";
}

}  // namespace

// A markdown table of the manifest's files: the build's path, what makes
// it, the committed copy, where it is installed and what reads it back.
std::string outputs_markdown(const std::string& manifest, std::string& error)
{
    if (manifest.empty()) {
        error = "outputs-markdown needs -m MANIFEST";
        return "";
    }
    const std::string text = read_file(manifest, error);
    if (!error.empty()) {
        return "";
    }
    std::string out =
        "| In the build folder | Made by | Committed copy | Installed in | Read back by | What it "
        "is |\n"
        "|---|---|---|---|---|---|\n";
    std::size_t at = 0;
    std::size_t line = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string row =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        ++line;
        if (trimmed(row).empty() || trimmed(row)[0] == '#') {
            continue;
        }
        const std::vector<std::string> c = columns(row);
        if (c.size() != 6) {
            error = manifest + ":" + number(line) + ": not six columns";
            return "";
        }
        out += "| " + code(c[0]) + " | " + code(c[1]) + " | " + code(c[2]) + " | " + code(c[3]) +
               " | " + code(c[4]) + " | " + c[5] + " |\n";
    }
    return out;
}

}  // namespace derive
