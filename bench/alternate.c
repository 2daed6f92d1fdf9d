/* SPDX-License-Identifier: MIT */
/* Runs each of several commands in turn, ROUNDS times, and prints one line
 * a round: the wall time of each command in nanoseconds, from just before
 * it is started to just after it has been waited for. Taking the commands
 * in alternation puts each round's runs under the same load, so the ratios
 * of one round's times are fair even on a busy machine.
 *
 * usage: alternate ROUNDS COMMAND... with the commands separated by "--";
 * each command's standard output goes to /dev/null. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char* argv[])
{
    enum { most = 8 };
    char** commands[most];
    int count = 0;
    if (argc < 3) {
        fputs("usage: alternate ROUNDS COMMAND [-- COMMAND]...\n", stderr);
        return 2;
    }
    const long rounds = strtol(argv[1], NULL, 10);
    for (int i = 2; i < argc && count < most;) {
        commands[count++] = &argv[i];
        while (i < argc && strcmp(argv[i], "--") != 0) {
            ++i;
        }
        if (i < argc) {
            argv[i++] = NULL;
        }
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (long r = 0; r < rounds; ++r) {
        for (int c = 0; c < count; ++c) {
            pid_t pid;
            int status;
            const long long start = now();
            if (posix_spawn(&pid, commands[c][0], &quiet, NULL, commands[c], environ) != 0 ||
                waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fprintf(stderr, "alternate: %s did not run to a clean exit\n", commands[c][0]);
                return 1;
            }
            printf(c + 1 < count ? "%lld " : "%lld\n", now() - start);
        }
    }
    return 0;
}
