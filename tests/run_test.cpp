// SPDX-License-Identifier: MIT
// The tool's contract called in-process, for argument vectors the kernel
// never hands a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "golden.hpp"
#include "tool.hpp"

namespace {

struct captured {
    std::string out;
    std::string err;
    int status;
};

// Calls run_ctlword with standard output and standard error sent to files,
// then puts both streams back.
captured call(int argc, const char* const argv[])
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int saved_out = ::dup(STDOUT_FILENO);
    const int saved_err = ::dup(STDERR_FILENO);
    ::dup2(fileno(out), STDOUT_FILENO);
    ::dup2(fileno(err), STDERR_FILENO);
    const int status = run_ctlword(argc, argv);
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    return {read_back(out), read_back(err), status};
}

// With no argument vector at all there is no invocation name: the usage
// line names the tool itself.
TEST(Run, EmptyArgumentVectorNamesTheTool)
{
    const char* const argv[] = {nullptr};
    const captured c = call(0, argv);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "usage: ctlword hexval\n");
    EXPECT_EQ(c.status, 1);
}

TEST(Run, OneArgumentGivesTheReport)
{
    const char* const argv[] = {"ctlword", "40", nullptr};
    const captured c = call(2, argv);
    EXPECT_EQ(c.out, golden("40.txt")) << golden_note("40.txt");
    EXPECT_EQ(c.err, "");
    EXPECT_EQ(c.status, 0);
}

}  // namespace
