// Runs the built tamrel binary as a child process: writes COM images to
// the scratch directory, starts tamrel there on the descriptors a test
// chose, or feeds its standard input and captures stdout and stderr byte
// for byte, and gives the exit status.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files.h"

using bytes = std::vector<std::uint8_t>;

struct result {
    std::string out, err;
    int status = -1;  // exit status, or 128 + signal number
    bool timed_out = false;
};

// In a child about to start tamrel: every signal at its default action and
// none blocked, as a shell starts a command in the foreground, whatever the
// test itself was started with (a background job of a script ignores
// SIGINT, nohup SIGHUP).
inline void default_signals() {
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// TAMREL_CMD from the environment names the command that starts tamrel
// (for example "wine /path/tamrel.exe"): another platform's build, which
// has neither POSIX signals nor a POSIX terminal.
inline const char* foreign() {
    const char* c = std::getenv("TAMREL_CMD");
    return c && *c ? c : nullptr;
}

// The command that starts tamrel with args: TAMREL_CMD's words, or the
// binary this build made, then args.
inline std::vector<std::string> tamrel_cmd(const std::vector<std::string>& args = {}) {
    std::vector<std::string> v;
    if (const char* c = foreign()) {
        std::istringstream in(c);
        for (std::string w; in >> w;) v.push_back(w);
    } else {
        v.push_back(TAMREL_BIN);
    }
    v.insert(v.end(), args.begin(), args.end());
    return v;
}

// In a child process just made by fork: tamrel started as cmd says (made
// before the fork) in the scratch directory dir. Status 126 where it
// cannot go there, 127 where tamrel cannot start.
[[noreturn]] inline void exec_tamrel(std::vector<std::string>& cmd, const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> av;
    for (auto& s : cmd) av.push_back(s.data());
    av.push_back(nullptr);
    execvp(av[0], av.data());
    _exit(127);
}

// Starts tamrel with args on the descriptors the test chose: in and out
// as its standard input and output (-1: closed), err as its standard
// error. No other descriptor of the test stays open in tamrel, and every
// signal is at its default action; then setup runs in the child, just
// before tamrel starts (a limit, a signal mask, a variable). The child's
// process id, or -1.
inline pid_t spawn(const std::vector<std::string>& args, int in, int out, int err,
                   const std::function<void()>& setup = {}) {
    std::vector<std::string> cmd = tamrel_cmd(args);
    const std::string& dir = scratch();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [fd, to] : {std::pair{in, 0}, std::pair{out, 1}, std::pair{err, 2}}) {
        if (fd < 0)
            close(to);
        else
            dup2(fd, to);
    }
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    default_signals();
    if (setup) setup();
    exec_tamrel(cmd, dir);
}

inline std::string write_image(const std::string& name, const bytes& b) {
    write_file(in_scratch(name), std::string(b.begin(), b.end()));
    return name;
}

struct run_opts {
    std::string input;           // bytes on standard input
    bool stdin_null = false;     // /dev/null instead of a pipe
    std::size_t stop_after = 0;  // close stdout once this many bytes came (0: never)
    double timeout = 20.0;       // seconds, then SIGKILL
    // Called once the child has written at least want bytes (0: at start).
    std::size_t want = 0;
    std::function<void(pid_t)> on_output;
    int pipe_size = 0;             // capacity of the stdout pipe in bytes (0: the system's)
    const char* engine = nullptr;  // TAMREL_ENGINE for this run (nullptr: as inherited)
    std::string input_file;        // standard input from this file instead (any size)
    std::size_t vm_kib = 0;        // the child's address space at most (ulimit -v, KiB; 0: no limit)
};

inline result run_once(const std::vector<std::string>& args, const run_opts& o) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return {};
#if defined(F_SETPIPE_SZ)
    if (o.pipe_size) fcntl(out[1], F_SETPIPE_SZ, o.pipe_size);
#endif
    const int keys = o.stdin_null || !o.input_file.empty()
                         ? open(o.stdin_null ? "/dev/null" : o.input_file.c_str(), O_RDONLY)
                         : in[0];
    const pid_t pid = spawn(args, keys, out[1], err[1], [&o] {
        if (o.engine) setenv("TAMREL_ENGINE", o.engine, 1);
        if (o.vm_kib) {
            const rlimit l{o.vm_kib * 1024, o.vm_kib * 1024};
            setrlimit(RLIMIT_AS, &l);
        }
    });
    if (keys != in[0] && keys >= 0) close(keys);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]}) close(fd);
        return {};
    }
    signal(SIGPIPE, SIG_IGN);
    if (!o.input.empty()) {
        const ssize_t w = write(in[1], o.input.data(), o.input.size());
        (void)w;
    }
    if (!o.on_output) close(in[1]);
    result r;
    const auto t0 = std::chrono::steady_clock::now();
    bool called = false;
    int outfd = out[0], errfd = err[0];
    while (outfd >= 0 || errfd >= 0) {
        if (o.on_output && !called && r.out.size() >= o.want) {
            called = true;
            o.on_output(pid);
        }
        const double left = o.timeout - std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            r.timed_out = true;
            break;
        }
        pollfd p[2] = {{outfd, POLLIN, 0}, {errfd, POLLIN, 0}};
        if (poll(p, 2, static_cast<int>(left * 1000) + 1) <= 0) continue;
        char b[65536];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? outfd : errfd;
            if (fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fd, b, sizeof b);
            if (n <= 0) {
                close(fd);
                fd = -1;
                continue;
            }
            (i == 0 ? r.out : r.err).append(b, static_cast<std::size_t>(n));
            // Before the reader goes away, so that the child is seen as it
            // was when the bytes came.
            if (i == 0 && o.on_output && !called && r.out.size() >= o.want) {
                called = true;
                o.on_output(pid);
            }
            if (i == 0 && o.stop_after && r.out.size() >= o.stop_after) {
                close(fd);  // the reader goes away, like head -c
                fd = -1;
            }
        }
    }
    if (outfd >= 0) close(outfd);
    if (errfd >= 0) close(errfd);
    if (o.on_output) close(in[1]);
    int st = 0;
    if (!r.timed_out) {
        // The child must end promptly once its output is closed.
        pid_t w = 0;
        for (int i = 0; i < 10000 && (w = waitpid(pid, &st, WNOHANG)) == 0; ++i) usleep(1000);
        if (w == 0) {
            kill(pid, SIGKILL);
            r.timed_out = true;
            waitpid(pid, &st, 0);
        }
    } else {
        waitpid(pid, &st, 0);
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// A start of TAMREL_CMD (wine) that failed before tamrel ran: status 1
// with no output and an empty standard error (wine now and then finds the
// address of its shared user data taken, and with WINEDEBUG=-all says
// nothing). tamrel itself never ends so: its status 1 always comes with
// its line on standard error.
inline bool failed_start(const result& r) {
    return foreign() && !r.timed_out && r.status == 1 && r.out.empty() && r.err.empty();
}

// A run in which wine itself failed and said so on standard error
// ("wine client error:…", its link to the wineserver broken), before or
// after tamrel's own line. Every line tamrel writes there starts with
// "tamrel: ", so none of them is taken for wine's.
inline bool wine_failed(const result& r) {
    return foreign() && (r.err.rfind("wine", 0) == 0 || r.err.find("\nwine") != std::string::npos);
}

// Runs tamrel with args; a failed start of TAMREL_CMD is retried once, and
// said so on standard error. A second failed start is the test's result.
inline result run(const std::vector<std::string>& args, const run_opts& o = {}) {
    const result r = run_once(args, o);
    if (failed_start(r))
        std::fprintf(stderr, "runner: %s did not start (status 1, no output, empty stderr): retried once\n", foreign());
    else if (wine_failed(r))
        std::fprintf(stderr, "runner: %s failed itself (%.*s): retried once\n", foreign(),
                     static_cast<int>(r.err.size()), r.err.c_str());
    else
        return r;
    return run_once(args, o);
}

// Runs an image written under a name of its own, then removes it: the
// opcode sweeps write hundreds of 64 KiB images. (The name is built up by
// appends: g++ 12 at -O2 warns wrongly about "t" + std::to_string(n).)
inline result run_image(const bytes& image, const run_opts& o = {}) {
    static int n = 0;
    std::string name = "t";
    name += std::to_string(n++);
    name += ".com";
    const result r = run({write_image(name, image)}, o);
    unlink(in_scratch(name).c_str());
    return r;
}

// The run wrote exactly want, nothing on stderr, and ended with status 0.
inline void expect_run(const result& r, const std::string& want) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// MOV AH,09; MOV DX,0109; INT 21h; INT 20h; "Hello$": writes Hello and ends.
inline const bytes hello = {
    0xB4, 0x09,        // MOV AH, 09h        write string
    0xBA, 0x09, 0x01,  // MOV DX, 0109h      program offset of "Hello$"
    0xCD, 0x21,        // INT 21h
    0xCD, 0x20,        // INT 20h            terminate
    'H',  'e',  'l',  'l', 'o', '$',
};
