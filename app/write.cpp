// SPDX-License-Identifier: MIT
// The tool's output: the report and the usage line, written with write(2).
#include "write.hpp"

#include <cerrno>

#include <unistd.h>

#include "report.hpp"

// The report and the usage line both leave through one loop that shrinks the view until it is
// empty.
void write_all(int fd, std::string_view s) noexcept
{
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero stops too, since retrying without progress could spin forever.
        if (n <= 0) {
            return;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

void write_report(const ctlword::control_word& w) noexcept
{
    // The view below borrows this local's bytes.
    const report_text report = format_report(w);
    write_all(STDOUT_FILENO, report.view());
}

void write_usage(const char* name) noexcept
{
    write_all(STDERR_FILENO, "usage: ");
    // The conversion to string_view needs a non-null, NUL-terminated name.
    write_all(STDERR_FILENO, name);
    write_all(STDERR_FILENO, " hexval\n");
}
