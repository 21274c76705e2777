// What the benchmarks measure beside wall time: the thread's CPU time, the process's memory, and
// the canvas the pictures are painted on.
#pragma once

#include <ctime>
#include <cstring>
#include <fstream>
#include <string>

namespace qvr::bench {

// CPU seconds of this thread: another process on the machine does not count.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Work>
double Timed(Work&& work) {
    const double start = CpuSeconds();
    work();
    return CpuSeconds() - start;
}

// A field of /proc/self/status in kB ("VmHWM:", "VmRSS:"); 0 where it is not there.
inline long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return 0;
}

}  // namespace qvr::bench
