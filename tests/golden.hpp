// SPDX-License-Identifier: MIT
// Whole files as text: the expected reports kept beside the tests, and what
// a test captured in a temporary file.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// What a failed comparison with golden file NAME adds to GoogleTest's diff.
inline std::string golden_note(const std::string& name)
{
    return "tests/golden/" + name +
           " differs from the output above; if the change is meant, run ctlword_regen and look "
           "at git diff";
}

// The golden words, in hexadecimal as the list gives them; each has its
// report in WORD.txt.
inline std::vector<std::string> golden_words()
{
    std::ifstream in(std::string(GOLDEN_DIR) + "/words");
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            words.push_back(line.substr(0, line.find(' ')));
        }
    }
    return words;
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
