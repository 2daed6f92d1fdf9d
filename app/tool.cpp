// SPDX-License-Identifier: MIT
// The tool's contract: the argument check, then decode and report.
#include "tool.hpp"

#include "hexval.hpp"
#include "write.hpp"
#include <ctlword/control_word.hpp>

int run_ctlword(int argc, const char* const argv[]) noexcept
{
    if (argc != 2) {
        // With no argument vector at all there is no name to show.
        write_usage(argc > 0 ? argv[0] : "ctlword");
        return 1;
    }
    write_report(ctlword::split_control_word(read_hexval(argv[1])));
    return 0;
}
