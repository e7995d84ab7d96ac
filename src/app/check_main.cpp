// tamrel-check: grades programs (.asm sources or .com images) against the
// tests of an exercise, with the checker's verdicts, one line per file and
// test; -j runs files in parallel processes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/exercise.h"
#include "check/json.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

static const char usage[] = "usage: tamrel-check [--json] [-j N] EXERCISE.json FILE...\n";

// Reads at most max bytes of a file, and one more to tell a longer one:
// 0, or the errno.
static int slurp(const char* path, std::string& data, std::size_t max) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return errno ? errno : EIO;
    char buf[65536];
    std::size_t n;
    while (data.size() <= max && (n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    const int e = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    return e;
}

static bool is_asm(const char* path) {
    const std::size_t n = std::strlen(path);
    if (n < 4) return false;
    const char* e = path + n - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'a' && (e[2] | 0x20) == 's' && (e[3] | 0x20) == 'm';
}

// One file graded: its lines and its counts.
struct graded {
    std::string text;
    std::size_t passed = 0;  // tests passed
};

static graded grade(const char* path, const exercise& ex, bool json) {
    std::string data;
    const bool source = is_asm(path);
    std::vector<check_result> rs;
    if (slurp(path, data, source ? json_max_size : 0xFFFF) != 0 || (source && data.size() > json_max_size)) {
        check_result r;
        r.end = end_unreadable;
        r.end_ok = false;
        rs.push_back(r);
    } else if (source) {
        rs = check_source(data, ex);
    } else {
        rs = check_image(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), ex);
    }
    const bool whole = rs.size() == 1 && rs[0].end >= end_kinds;  // nothing was run
    graded g;
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const ex_test* t = whole ? nullptr : &ex.tests[i];
        if (json) {
            g.text += "{\"file\":";
            json_put_string(g.text, path);
            g.text += ',' + check_json(t, rs[i]) + "}\n";
        } else {
            g.text += std::string(path) + ": " + check_text(t, rs[i]) + '\n';
        }
        g.passed += rs[i].pass;
    }
    return g;
}

// The files graded one after the other, each printed as it is done.
static std::size_t grade_all(char** files, int n, const exercise& ex, bool json, int& files_passed) {
    std::size_t passed = 0;
    for (int i = 0; i < n; ++i) {
        const graded g = grade(files[i], ex, json);
        std::fwrite(g.text.data(), 1, g.text.size(), stdout);
        std::fflush(stdout);
        passed += g.passed;
        files_passed += g.passed == ex.tests.size();
    }
    return passed;
}

#ifndef _WIN32
// In parallel: child k grades files k, k + jobs, ... and sends each as a
// record "INDEX PASSED LENGTH\n" and its text through a pipe of its own;
// the machine state is global, so each process runs one check at a time.
// The records are printed in the files' order as they come.
static std::size_t grade_parallel(char** files, int n, int jobs, const exercise& ex, bool json, int& files_passed) {
    std::fflush(stdout);
    std::vector<int> fds;
    std::vector<pid_t> pids;
    for (int k = 0; k < jobs; ++k) {
        int p[2];
        if (pipe(p) != 0) break;
        const pid_t pid = fork();
        if (pid < 0) {
            close(p[0]);
            close(p[1]);
            break;
        }
        if (pid == 0) {
            close(p[0]);
            for (int fd : fds) close(fd);
            for (int i = k; i < n; i += jobs) {
                const graded g = grade(files[i], ex, json);
                std::string rec = std::to_string(i) + ' ' + std::to_string(g.passed) + ' ' +
                                  std::to_string(g.text.size()) + '\n' + g.text;
                for (std::size_t off = 0; off < rec.size();) {
                    const ssize_t w = write(p[1], rec.data() + off, rec.size() - off);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) _exit(1);
                    off += static_cast<std::size_t>(w);
                }
            }
            _exit(0);
        }
        close(p[1]);
        fds.push_back(p[0]);
        pids.push_back(pid);
    }
    const int made = static_cast<int>(fds.size());
    if (made == 0) return grade_all(files, n, ex, json, files_passed);
    // A child that could not be made: its files are graded here first.
    std::vector<graded> done(static_cast<std::size_t>(n));
    std::vector<bool> have(static_cast<std::size_t>(n));
    std::vector<std::string> bufs(static_cast<std::size_t>(made));
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    int open_fds = made, next = 0;
    std::size_t passed = 0;
    auto print_ready = [&] {
        for (; next < n && have[static_cast<std::size_t>(next)]; ++next) {
            const graded& g = done[static_cast<std::size_t>(next)];
            std::fwrite(g.text.data(), 1, g.text.size(), stdout);
            passed += g.passed;
            files_passed += g.passed == ex.tests.size();
        }
        std::fflush(stdout);
    };
    for (int i = 0; i < n; ++i)
        if (i % jobs >= made) {
            done[static_cast<std::size_t>(i)] = grade(files[i], ex, json);
            have[static_cast<std::size_t>(i)] = true;
        }
    while (open_fds > 0) {
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < polls.size(); ++k) {
            if (polls[k].fd < 0 || !polls[k].revents) continue;
            char b[65536];
            const ssize_t r = read(polls[k].fd, b, sizeof b);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                close(polls[k].fd);
                polls[k].fd = -1;
                --open_fds;
                continue;
            }
            std::string& s = bufs[k];
            s.append(b, static_cast<std::size_t>(r));
            for (;;) {  // the whole records received
                const std::size_t nl = s.find('\n');
                if (nl == std::string::npos) break;
                unsigned long idx = 0, ok = 0, len = 0;
                if (std::sscanf(s.c_str(), "%lu %lu %lu", &idx, &ok, &len) != 3 || idx >= static_cast<unsigned long>(n))
                    break;
                if (s.size() < nl + 1 + len) break;
                graded& g = done[idx];
                g.text = s.substr(nl + 1, len);
                g.passed = ok;
                have[idx] = true;
                s.erase(0, nl + 1 + len);
            }
        }
        print_ready();
    }
    for (const pid_t pid : pids) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // A file whose child ended before sending it is graded here.
    for (int i = next; i < n; ++i)
        if (!have[static_cast<std::size_t>(i)]) {
            done[static_cast<std::size_t>(i)] = grade(files[i], ex, json);
            have[static_cast<std::size_t>(i)] = true;
        }
    print_ready();
    return passed;
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(1, _O_BINARY);  // the lines as on every system: "\n", not "\r\n"
#endif
    bool json = false;
    int jobs = 1;
    std::vector<char*> args;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--json")) {
            json = true;
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strncmp(a, "-j", 2)) {
            const char* v = a[2] ? a + 2 : i + 1 < argc ? argv[++i] : "";
            char* e;
            const long j = std::strtol(v, &e, 10);
            if (!*v || *e || j < 1 || j > 1024) {
                std::fprintf(stderr, "tamrel-check: -j wants a number of processes from 1 to 1024\n%s", usage);
                return 2;
            }
            jobs = static_cast<int>(j);
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "tamrel-check: unknown option %s\n%s", a, usage);
            return 2;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string text;
    if (const int e = slurp(args[0], text, json_max_size)) {
        std::fprintf(stderr, "tamrel-check: cannot read %s: %s\n", args[0], std::strerror(e));
        return 2;
    }
    exercise ex;
    std::string error;
    if (!ex_read(text, ex, error)) {
        std::fprintf(stderr, "tamrel-check: %s: %s\n", args[0], error.c_str());
        return 2;
    }
    char** files = args.data() + 1;
    const int n = static_cast<int>(args.size()) - 1;
    int files_passed = 0;
    std::size_t passed;
#ifndef _WIN32
    if (jobs > 1 && n > 1)
        passed = grade_parallel(files, n, jobs < n ? jobs : n, ex, json, files_passed);
    else
#else
    (void)jobs;  // one after the other: the machine state is the process's
#endif
        passed = grade_all(files, n, ex, json, files_passed);
    const std::size_t tests = ex.tests.size() * static_cast<std::size_t>(n);
    if (!json)
        std::printf("tamrel-check: %d of %d files passed every test; %zu of %zu tests passed\n", files_passed, n,
                    passed, tests);
    return passed == tests ? 0 : 1;
}
