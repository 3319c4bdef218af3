/*
 * Runs work in a forked child and brings its answer back through a pipe. Isolated builds on
 * RunInChild: the child prepares and times the work, then sends its Sample as raw bytes, which the
 * parent copies back.
 */
#include "isolate.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace bench {

bool RunInChild(const std::function<std::string()>& work, std::string* result) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    // Whatever waits in stdio's buffers would otherwise be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string answer = work();
        std::size_t sent = 0;
        while (sent < answer.size()) {
            const ssize_t n = write(pipeEnds[1], answer.data() + sent, answer.size() - sent);
            // Exits non-zero so that the parent rejects a partly sent answer.
            if (n <= 0) _exit(1);
            sent += static_cast<std::size_t>(n);
        }
        // _exit does not flush stdio, so anything the work printed must go out here.
        std::fflush(stdout);
        _exit(0);  // no destructors: the parent's objects are the parent's
    }
    // While the parent held this end open, its read would never see the end of the data.
    close(pipeEnds[1]);
    result->clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result->append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Waits only after draining the pipe; a child with a long answer would otherwise block in
    // write.
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Measure Isolated(const Prepare& prepare, double minSeconds, bool returnPages) {
    return [prepare, minSeconds, returnPages] {
        std::string answer;
        const bool ran = RunInChild(
            [&] {
                const Sample sample = Calibrated(prepare(), minSeconds, returnPages)();
                return std::string(reinterpret_cast<const char*>(&sample), sizeof sample);
            },
            &answer);
        Sample sample{std::nan(""), std::nan("")};
        if (ran && answer.size() == sizeof sample) std::memcpy(&sample, answer.data(), sizeof sample);
        return sample;
    };
}

}  // namespace bench
