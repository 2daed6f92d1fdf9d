// SPDX-License-Identifier: MIT
// The built tool run as a real process: exact argument vectors, standard
// output, standard error and the exit status, each checked on its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctlword/control_word.hpp>

#include "golden.hpp"

namespace {

// Where the child's standard output or standard error goes.
enum class sink {
    capture,      // a file, read back after the run
    closed,       // no descriptor at all
    full,         // /dev/full: every write fails with ENOSPC
    broken_pipe,  // a pipe whose reader has already gone
};

struct outcome {
    std::string out;
    std::string err;
    int status;  // the exit status, or 128 + the signal that killed it
};

// Opens, in the parent, the descriptor the child gets for one stream: -1 for
// a closed one. The parent closes it once the child has started; a captured
// stream stays readable through its file. A broken pipe's reader is closed
// at once.
int open_sink(sink s, std::FILE*& captured)
{
    switch (s) {
    case sink::capture:
        captured = std::tmpfile();
        return captured != nullptr ? ::fcntl(fileno(captured), F_DUPFD_CLOEXEC, 0) : -1;
    case sink::full:
        return ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    case sink::broken_pipe: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return -1;
        }
        ::close(ends[0]);
        return ends[1];
    }
    case sink::closed:
        break;
    }
    return -1;
}

void attach(int from, int to)
{
    if (from < 0) {
        ::close(to);
    } else {
        ::dup2(from, to);
    }
}

// Runs the tool with exactly these argument strings (the first is the
// invocation name; an empty vector passes no arguments at all).
outcome run(const std::vector<std::string>& args, sink out = sink::capture,
            sink err = sink::capture)
{
    std::FILE* out_file = nullptr;
    std::FILE* err_file = nullptr;
    const int out_fd = open_sink(out, out_file);
    const int err_fd = open_sink(err, err_file);

    // Through the emulator, if the tool is a foreign executable, which is
    // told the invocation name with -0 so that it reaches the tool intact.
    std::vector<char*> argv;
    const char* const emulator[] = {CTLWORD_EMULATOR nullptr};
    const bool emulated = emulator[0] != nullptr;
    for (const char* const* word = emulator; *word != nullptr; ++word) {
        argv.push_back(const_cast<char*>(*word));
    }
    if (emulated) {
        argv.push_back(const_cast<char*>("-0"));
        argv.push_back(const_cast<char*>(args.empty() ? "" : args[0].c_str()));
        argv.push_back(const_cast<char*>(CTLWORD_PATH));
    }
    for (std::size_t i = emulated ? 1 : 0; i < args.size(); ++i) {
        argv.push_back(const_cast<char*>(args[i].c_str()));
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        attach(out_fd, STDOUT_FILENO);
        attach(err_fd, STDERR_FILENO);
        // An ignored SIGPIPE would be inherited: the tool must ignore it itself.
        static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
        if (emulated) {
            ::execvp(argv[0], argv.data());
        } else {
            ::execv(CTLWORD_PATH, argv.data());
        }
        ::_exit(127);
    }
    for (const int fd : {out_fd, err_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int wstatus = 0;
    outcome o{};
    if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) {
        o.status = -1;
    } else {
        o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    o.out = read_back(out_file);
    o.err = read_back(err_file);
    return o;
}

struct usage_case {
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const usage_case& c, std::ostream* os)
{
    *os << testing::PrintToString(c.args);
}

class WrongUsage : public testing::TestWithParam<usage_case> {};

// The usage line names the tool byte for byte, never as a format string;
// nothing goes to standard output.
TEST_P(WrongUsage, WritesTheUsageLineAndFails)
{
    const outcome o = run(GetParam().args);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, GetParam().err);
    EXPECT_EQ(o.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    ArgumentCounts, WrongUsage,
    testing::Values(usage_case{{"ctlword"}, "usage: ctlword hexval\n"},
                    usage_case{{"ctlword", "40", "41"}, "usage: ctlword hexval\n"},
                    usage_case{{"./bin/ctlword", "40", "", "x"}, "usage: ./bin/ctlword hexval\n"},
                    usage_case{{"%s%n%x"}, "usage: %s%n%x hexval\n"},
                    usage_case{{"my tool", "1", "2"}, "usage: my tool hexval\n"},
                    usage_case{{"\xff\xfe\x80 \x01"}, "usage: \xff\xfe\x80 \x01 hexval\n"},
                    usage_case{{""}, "usage:  hexval\n"}));

// With no argument vector at all, the tool must not crash. Linux (since
// 5.18) hands such a program one empty name instead, as qemu-user does when
// told the name is empty; the in-process test holds the case of no name.
TEST(Usage, EmptyArgumentVector)
{
    const outcome o = run({});
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "usage:  hexval\n");
    EXPECT_EQ(o.status, 1);
}

struct report_case {
    std::string arg;
    std::string golden_file;
};

void PrintTo(const report_case& c, std::ostream* os)
{
    *os << testing::PrintToString(c.arg);
}

class ToolReport : public testing::TestWithParam<report_case> {};

// Every argument present is decoded: a report, nothing on standard error,
// status 0.
TEST_P(ToolReport, WritesTheReport)
{
    const outcome o = run({"ctlword", GetParam().arg});
    EXPECT_EQ(o.out, golden(GetParam().golden_file)) << golden_note(GetParam().golden_file);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
}

// Each golden word, as written in the list.
std::vector<report_case> golden_cases()
{
    std::vector<report_case> cases;
    for (const std::string& word : golden_words()) {
        cases.push_back({word, word + ".txt"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(GoldenWords, ToolReport, testing::ValuesIn(golden_cases()));

// Other ways of writing a word, and the word the tool reads from each.
struct argument_case {
    std::string arg;
    std::uint32_t word;
};

void PrintTo(const argument_case& c, std::ostream* os)
{
    *os << testing::PrintToString(c.arg);
}

class Arguments : public testing::TestWithParam<argument_case> {};

// The tool reads the word the case gives: its report is that of the word
// written plainly, its value line the word, nothing is on standard error
// and the status is 0.
TEST_P(Arguments, ReadAsTheWord)
{
    const std::uint32_t word = GetParam().word;
    const outcome o = run({"ctlword", GetParam().arg});
    const std::string value = std::to_string(static_cast<std::int32_t>(word));
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), std::string(ctlword::layout::value_label) + value);
    char plain[9];
    static_cast<void>(std::snprintf(plain, sizeof plain, "%x", word));
    EXPECT_EQ(o.out, run({"ctlword", plain}).out);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Readings, Arguments,
                         testing::Values(argument_case{"0x40", 0x40}, argument_case{"0X40", 0x40},
                                         argument_case{" 40", 0x40}, argument_case{"40zz", 0x40},
                                         argument_case{"0000000040", 0x40}, argument_case{"zz", 0},
                                         argument_case{"", 0}, argument_case{"- 1", 0},
                                         argument_case{"-1", 0xFFFFFFFF},
                                         argument_case{"123456789", 0xFFFFFFFF},
                                         argument_case{"-123456789", 0xFFFFFFFF},
                                         argument_case{"C0040", 0xC0040}));

// The exit status never depends on whether the writes worked.
TEST(Status, ReportIgnoresFailedWrites)
{
    for (const sink s : {sink::closed, sink::full, sink::broken_pipe}) {
        SCOPED_TRACE(static_cast<int>(s));
        const outcome o = run({"ctlword", "40"}, s);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.status, 0);
    }
}

TEST(Status, UsageIgnoresFailedWrites)
{
    for (const sink s : {sink::closed, sink::full, sink::broken_pipe}) {
        SCOPED_TRACE(static_cast<int>(s));
        const outcome o = run({"ctlword"}, sink::capture, s);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.status, 1);
    }
}

}  // namespace
