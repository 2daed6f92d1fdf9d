// SPDX-License-Identifier: MIT
// The trace table's expected outputs: a log's rows as the core's row maker
// makes them for python3 -m ctlword, as a table and as JSON, each line of
// the log read as one word. The log is named in its rows as the test runs
// it, from the log's own folder, so that they are the same in every
// checkout.
#include <string>

#include "derive.hpp"
#include "escape.hpp"
#include "rows.hpp"

namespace derive {

std::string trace_rows(const std::string& path, bool json, std::string& error)
{
    const std::string text = read_file(path, error);
    if (!error.empty()) {
        return "";
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    ctlword::rows rows(json, {}, false, false);
    std::string out = rows.header();
    rows.start("", ctlword::escape::json(name));
    static_cast<void>(rows.lines(text, 1));
    out += rows.take();
    return out;
}

}  // namespace derive
