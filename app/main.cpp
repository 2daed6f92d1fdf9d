// ctlword: splits one drawing-control word into its fields and names them.
#include <csignal>

#include "control_word.hpp"
#include "hexval.hpp"
#include "report.hpp"

int main(int argc, char* argv[])
{
    // A reader that has gone away must not change the exit status. This
    // cannot fail for SIGPIPE, so its result is not looked at.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));

    if (argc != 2) {
        write_usage(argc > 0 ? argv[0] : "ctlword");
        return 1;
    }
    write_report(split_control_word(read_hexval(argv[1])));
    return 0;
}
