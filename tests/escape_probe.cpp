// SPDX-License-Identifier: MIT
// The escaping helpers on texts from the command line, for a test that
// parses what they make with each format's own reader: "json TEXT..."
// prints a JSON array of the texts, "xml TEXT..." an XML document with each
// text as an element's content and as an attribute's value, "c TEXT..." a C
// program that writes each text's C literal, each followed by a NUL, and
// "roff TEXT..." a manual page with each text on a line of its own.
#include <cstdio>
#include <string>
#include <string_view>

#include "escape.hpp"

int main(int argc, char* argv[])
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: escape_probe json|xml|c|roff TEXT...\n", stderr));
        return 2;
    }
    const std::string_view format = argv[1];
    std::string out;
    if (format == "json") {
        out = "[";
        for (int i = 2; i < argc; ++i) {
            out += i > 2 ? ", " : "";
            ctlword::escape::append_json(out, argv[i]);
        }
        out += "]\n";
    } else if (format == "xml") {
        out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<texts>\n";
        for (int i = 2; i < argc; ++i) {
            const std::string text = ctlword::escape::xml(argv[i]);
            out += "  <text value=\"";
            out += text;
            out += "\">";
            out += text;
            out += "</text>\n";
        }
        out += "</texts>\n";
    } else if (format == "roff") {
        out = ".TH PROBE 1\n.SH TEXTS\n.nf\n";
        for (int i = 2; i < argc; ++i) {
            out += ctlword::escape::roff(argv[i]) + "\n";
        }
        out += ".fi\n";
    } else if (format == "c") {
        out = "#include <stdio.h>\nstatic const char texts[] = ";
        for (int i = 2; i < argc; ++i) {
            out += ctlword::escape::c_literal(argv[i]) + " \"\\0\"\n    ";
        }
        out += "\"\";\nint main(void)\n{\n    return fwrite(texts, 1, sizeof texts - 1, stdout) == "
               "sizeof texts - 1 ? 0 : 1;\n}\n";
    } else {
        return 2;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
