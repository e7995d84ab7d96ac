// tamrel started as a child process on descriptors the test chose (a file,
// a pipe, a closed descriptor), for the tests that watch it while it runs,
// and its output read as it comes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "runner.h"

// Starts tamrel on an image with the given descriptors as its standard
// input and output (-1: closed), as spawn does; standard error goes into
// a pipe of its own. setup runs in the child just before tamrel starts.
struct child {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error

    child(const std::string& image, int in, int out, const std::function<void()>& setup = {}) {
        int e[2];
        if (pipe(e) != 0) return;
        pid = spawn({image}, in, out, e[1], setup);
        close(e[1]);
        err = e[0];
    }
    ~child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (err >= 0) close(err);
    }
    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    // Waits (at most 20 s) for the end; its exit status, or 128 + signal
    // (-1 where it never started).
    int finish() {
        if (pid <= 0) return -1;
        int st = 0;
        for (int i = 0; i < 20000 && waitpid(pid, &st, WNOHANG) == 0; ++i) usleep(1000);
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
        }
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::string stderr_text() {
        std::string s;
        char b[4096];
        ssize_t n;
        while ((n = read(err, b, sizeof b)) > 0) s.append(b, static_cast<std::size_t>(n));
        return s;
    }
};

// Reads from fd (a child's output) until want bytes came, never more, or
// seconds passed, or its writers have all gone.
inline std::string read_for(int fd, std::size_t want, double seconds = 10) {
    std::string s;
    const auto t0 = std::chrono::steady_clock::now();
    while (s.size() < want && std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char b[65536];
        const ssize_t n = read(fd, b, std::min(sizeof b, want - s.size()));
        if (n <= 0) break;
        s.append(b, static_cast<std::size_t>(n));
    }
    return s;
}
