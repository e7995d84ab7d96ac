// tamrel started as a child process on descriptors the test chose (a file,
// a pipe, a closed descriptor), for the tests that watch it while it runs.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "runner.h"

// Starts tamrel on an image with the given descriptors as its standard
// input and output (-1: closed); standard error goes into a pipe of its
// own. setup runs in the child just before tamrel starts (a limit, a
// signal mask). No other descriptor of the test stays open in tamrel.
struct child {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error

    child(const std::string& image, int in, int out, const std::function<void()>& setup = {}) {
        int e[2];
        if (pipe(e) != 0) return;
        std::vector<std::string> argv_s = tamrel_cmd();
        argv_s.push_back(image);
        pid = fork();
        if (pid == 0) {
            if (in >= 0) dup2(in, 0);
            if (out >= 0)
                dup2(out, 1);
            else
                close(1);
            dup2(e[1], 2);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            if (chdir(scratch().c_str()) != 0) _exit(126);
            default_signals();
            if (setup) setup();
            std::vector<char*> av;
            for (auto& s : argv_s) av.push_back(s.data());
            av.push_back(nullptr);
            execvp(av[0], av.data());
            _exit(127);
        }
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
    bool running() const { return waitpid(pid, nullptr, WNOHANG) == 0; }
    // Waits (at most 20 s) for the end; its exit status, or 128 + signal.
    int finish() {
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
