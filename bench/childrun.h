#pragma once

#include <functional>

// One measured run in a child process of its own, so that each run's peak memory is its own and
// one run's leftovers cannot mask or slow another.
struct ChildRunResult
{
    bool ok = false;
    double milliseconds = 0;    // as the child measured its job
    long peakKiB = 0;           // the child's peak resident memory
    double cpuMilliseconds = 0; // the processor time of the whole child, every thread
};

// Runs job in a forked child; job returns its own measured time in milliseconds, or a negative
// number on failure. The parent must not have started threads or a Qt application.
ChildRunResult runInChild(const std::function<double()>& job);
