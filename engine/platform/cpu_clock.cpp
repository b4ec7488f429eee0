/*
 * Asks the operating system for the thread's CPU time and the process's peak memory; a failed call
 * gives 0, not an error.
 */
#include "engine/platform/cpu_clock.h"

#include <sys/resource.h>
#include <time.h>

namespace engine {

double ThreadCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PeakResidentBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss * 1024L;  // Linux reports kilobytes
}

}  // namespace engine
