// SPDX-License-Identifier: MIT
// Prints the bop text of the parent's block write: "S".
#include <cstdio>
#include <string_view>

#include <parent/blk.hpp>

int main()
{
    const std::string_view text =
        ctlword::bop_names[ctlword::split_control_word(parent::blk_source).bop];
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    return 0;
}
