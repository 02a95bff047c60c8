// A child process timed as a whole, with its peak resident memory, for the
// benchmarks that compare whole processes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

struct ProcessResult {
    bool ok = false;  // started and exited with 0
    double seconds = 0;
    long maxRssKiB = 0;
};

// Runs `args` (the program found on PATH when it has no slash). Standard
// output goes to `stdoutPath` when given, standard error to /dev/null when
// `quietStderr`; otherwise both are inherited.
inline ProcessResult runProcess(const std::vector<std::string> &args, const char *stdoutPath, bool quietStderr)
{
    using Clock = std::chrono::steady_clock;
    ProcessResult result;
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quietStderr)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    result.maxRssKiB = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace bench
