// SPDX-License-Identifier: MIT
// Whole files as text: the expected reports kept beside the tests, and what
// a test captured in a temporary file.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

inline std::string golden(const std::string& name)
{
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
    if (!in) {
        return "(missing golden file " + name + ")";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything written to a captured file, which is then closed; "" for none.
inline std::string read_back(std::FILE* f)
{
    std::string text;
    if (f == nullptr) {
        return text;
    }
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        text.append(buf, n);
    }
    static_cast<void>(std::fclose(f));
    return text;
}
