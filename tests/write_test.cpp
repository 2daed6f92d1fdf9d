// SPDX-License-Identifier: MIT
// Writing survives interrupted and partial writes, and stops at a write
// that writes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include "report.hpp"
#include "write.hpp"

// The tests' link wraps write(2) (-Wl,--wrap=write), so that a test can
// have a write of some bytes write none, as a device may answer.
namespace {
std::atomic<int> writes_of_nothing_left{0};
std::atomic<int> writes_of_nothing{0};
// A write of nothing that leaves errno as an interrupted call left it: a
// write that returns 0 sets no errno, so what errno holds is stale.
std::atomic<bool> stale_interrupt{false};
}  // namespace

// The names are the linker's, reserved as they are.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __real_write(int fd, const void* bytes, size_t n);

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t n)
{
    if (writes_of_nothing_left > 0) {
        --writes_of_nothing_left;
        ++writes_of_nothing;
        if (stale_interrupt) {
            errno = EINTR;
        }
        return 0;
    }
    return __real_write(fd, bytes, n);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

// A write that writes nothing cannot be told apart from one that never
// will: write_all gives up at once rather than spin. (A writer that tried
// again would make the thousand writes, and still end.)
TEST(WriteAll, StopsAtAWriteOfNothing)
{
    const int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    writes_of_nothing = 0;
    writes_of_nothing_left = 1000;
    write_all(fd, "the val is : 64\n");
    const int made = writes_of_nothing;
    writes_of_nothing_left = 0;
    ::close(fd);
    EXPECT_EQ(made, 1);
}

// Only a failed write (-1) was interrupted: a write of nothing stops the
// writer even where errno still says EINTR from an earlier call.
TEST(WriteAll, AWriteOfNothingIsNoInterruptWhateverErrnoHolds)
{
    const int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    writes_of_nothing = 0;
    stale_interrupt = true;
    writes_of_nothing_left = 1000;
    write_all(fd, "the val is : 64\n");
    const int made = writes_of_nothing;
    writes_of_nothing_left = 0;
    stale_interrupt = false;
    ::close(fd);
    EXPECT_EQ(made, 1);
}

void on_alarm(int /*unused*/) {}

// Reads fd to its end on a thread of its own, after a delay and with a pause
// between reads. The timer's signal is blocked there, so it lands on the
// writer.
std::thread late_reader(int fd, std::string& received, std::chrono::milliseconds delay,
                        std::chrono::microseconds pause)
{
    return std::thread([fd, &received, delay, pause] {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        std::this_thread::sleep_for(delay);
        char buf[1000];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            received.append(buf, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(pause);
        }
    });
}

// SIGALRM after `first` microseconds, then every `every` (0: once), with no
// SA_RESTART, so that a blocked write returns early; off again when it ends.
class alarm_timer {
public:
    alarm_timer(long first, long every)
    {
        struct sigaction action {};
        action.sa_handler = on_alarm;
        ::sigaction(SIGALRM, &action, &previous_);
        const itimerval timer{{0, every}, {0, first}};
        ::setitimer(ITIMER_REAL, &timer, nullptr);
    }
    alarm_timer(const alarm_timer&) = delete;
    alarm_timer& operator=(const alarm_timer&) = delete;
    ~alarm_timer()
    {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
};

// A write far larger than the pipe, with a reader that starts late and a
// timer signal that interrupts the blocked writer again and again (without
// restarting the call): the writer sees partial writes and EINTR, and the
// reader must still get every byte in order.
TEST(WriteAll, SurvivesInterruptsAndPartialWrites)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);

    std::string sent;
    for (int i = 0; sent.size() < 200000; ++i) {
        sent += std::to_string(i) + '\n';
    }

    std::string received;
    std::thread reader = late_reader(ends[0], received, std::chrono::milliseconds(50),
                                     std::chrono::microseconds(20));
    {
        const alarm_timer every_ms(1000, 1000);
        write_all(ends[1], sent);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);

    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

// A pipe with one byte free takes one byte of a write larger than the pipe,
// then blocks; a signal (no restart) ends that write with the one byte
// written. write_all must go on with the rest once the reader drains it.
TEST(WriteAll, GoesOnAfterAOneByteWrite)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const long page = ::sysconf(_SC_PAGESIZE);
    ASSERT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, page), page);
    const auto size = static_cast<std::size_t>(page);

    // Fill all but one byte without blocking.
    const std::string filler(size - 1, 'f');
    const int flags = ::fcntl(ends[1], F_GETFL);
    ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    ASSERT_EQ(::write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    ::fcntl(ends[1], F_SETFL, flags);

    std::string sent;
    for (int i = 0; sent.size() < size + 1; ++i) {
        sent += static_cast<char>('a' + i % 26);
    }

    std::string received;
    std::thread reader = late_reader(ends[0], received, std::chrono::milliseconds(300),
                                     std::chrono::microseconds(0));
    {
        const alarm_timer once(50000, 0);  // the blocked write returns with its one byte
        write_all(ends[1], sent);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);

    EXPECT_EQ(received.size(), filler.size() + sent.size());
    EXPECT_TRUE(received == filler + sent);
}

}  // namespace
