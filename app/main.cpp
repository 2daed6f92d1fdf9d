// SPDX-License-Identifier: MIT
// ctlword: splits one drawing-control word into its fields and names them.
#include <csignal>

#include "tool.hpp"

int main(int argc, char* argv[])
{
    // A reader that has gone away must not change the exit status. This
    // cannot fail for SIGPIPE, so its result is not looked at.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));

    return run_ctlword(argc, argv);
}
