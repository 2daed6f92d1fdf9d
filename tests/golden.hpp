// SPDX-License-Identifier: MIT
// The expected reports, kept as files beside the tests.
#pragma once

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
