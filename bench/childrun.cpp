/*
 * Forks a child for one job, takes the job's own time back through a pipe, and takes peak memory
 * and processor time from wait4, which reports on that child alone. A result is ok only when the
 * time arrived and the child exited with 0.
 */
#include "childrun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

ChildRunResult runInChild(const std::function<double()>& job)
{
    ChildRunResult result;
    int channel[2];
    if (pipe(channel) != 0)
        return result;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return result;
    if (child == 0) {
        close(channel[0]);
        double milliseconds = -1;
        try {
            milliseconds = job();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "run failed: %s\n", error.what());
        }
        const ssize_t written = write(channel[1], &milliseconds, sizeof milliseconds);
        _exit(written == sizeof milliseconds && milliseconds >= 0 ? 0 : 1);
    }
    // With the parent's copy of the write end closed, read returns 0 instead of blocking when the
    // child dies before writing.
    close(channel[1]);
    double milliseconds = -1;
    const bool got = read(channel[0], &milliseconds, sizeof milliseconds) == sizeof milliseconds;
    close(channel[0]);
    int status = 0;
    struct rusage usage
    {
    };
    if (wait4(child, &status, 0, &usage) != child)
        return result;
    result.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.milliseconds = milliseconds;
    result.peakKiB = usage.ru_maxrss;
    result.cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return result;
}
