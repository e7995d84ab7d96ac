// tamrel-asm: assembles a NASM source of tamrel's instructions into a COM
// file, with NASM's bytes, and optionally a listing. Its outputs are made
// whole beside their targets and put in place only when all are written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "asm/asm.h"

#ifdef _WIN32
#include <io.h>
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace fs = std::filesystem;

static const char usage[] =
    "usage: tamrel-asm SRC.asm [-o OUT.com] [-l LISTING]\n"
    "       tamrel-asm --version\n"
    "  - as SRC reads standard input; - as OUT.com or LISTING writes standard output\n";

static bool is_std(const char* path) { return !std::strcmp(path, "-"); }

// The whole source, from a file or (for -) standard input, at most
// asm_source_max bytes: false with errno set, or with too_big.
static bool slurp(const char* path, std::string& text, bool& too_big) {
    std::FILE* f = is_std(path) ? stdin : std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    std::size_t n;
    while (!too_big && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        too_big = text.size() > asm_source_max;
    }
    const bool ok = !std::ferror(f);
    const int e = errno;
    if (f != stdin) std::fclose(f);
    errno = e;
    return ok;
}

// Whether two paths name one file: by device and inode (or the system's
// like) where both exist, else by their full paths; - is standard output.
static bool same_file(const char* a, const char* b) {
    if (!std::strcmp(a, b)) return true;
    if (is_std(a) || is_std(b)) return false;
    std::error_code e1, e2;
    if (fs::equivalent(a, b, e1)) return true;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, e1), e1);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, e2), e2);
    return !e1 && !e2 && ca == cb;
}

// Whether path lies in /dev or /proc (/dev/stdin, /proc/self/fd/0), where
// no output named after it belongs.
static bool system_dir(const char* path) {
    std::error_code e;
    const std::string d = fs::weakly_canonical(fs::absolute(path, e).parent_path(), e).generic_string();
    return d == "/dev" || d.rfind("/dev/", 0) == 0 || d == "/proc" || d.rfind("/proc/", 0) == 0;
}

// One output. A regular file, or a path where none is yet, is written to a
// new file beside it (beside the file a symbolic link leads to) and renamed
// onto it at the end, so that a failure leaves it as it was. Anything else
// (standard output, a device, a FIFO) is written in place and never removed.
struct output {
    const char* path = nullptr;  // as given
    std::string data;
    fs::path real;     // the file renamed onto
    std::string temp;  // the new file beside it, while it exists
    bool direct = false;
};

static void where(output& o) {
    std::error_code e;
    const fs::file_status st = fs::status(o.path, e);
    const bool link = fs::is_symlink(fs::symlink_status(o.path, e));
    o.direct = is_std(o.path) || (fs::exists(st) && !fs::is_regular_file(st)) || (link && !fs::exists(st));
    o.real = o.path;
    if (link && !o.direct) {
        std::error_code ce;
        o.real = fs::canonical(o.path, ce);
        if (ce) o.direct = true;  // a link that cannot be followed: written through as it is
    }
}

// Writes all of data to fd; false with errno set.
static bool put_all(int fd, const std::string& data) {
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t chunk = data.size() - at < (1u << 20) ? data.size() - at : (1u << 20);
        const auto n = ::write(fd, data.data() + at, static_cast<unsigned>(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// The new file beside o.real, written whole and closed; false with errno
// set, the new file gone.
static bool write_temp(output& o) {
    const std::string base = o.real.string() + ".tamrel-asm-" + std::to_string(getpid()) + "-";
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
        o.temp = base + std::to_string(n);
        fd = ::open(o.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        o.temp.clear();
        return false;
    }
    bool ok = put_all(fd, o.data);
    int e = errno;
#ifndef _WIN32
    struct stat old;  // a file replaced keeps its permissions
    if (ok && ::stat(o.real.string().c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        e = errno;
    }
#endif
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(o.temp.c_str());
        o.temp.clear();
        errno = e;
    }
    return ok;
}

// Standard output, a device or a FIFO, written in place; false with errno set.
static bool write_direct(const output& o) {
    if (is_std(o.path)) {
        std::fflush(stdout);
        return put_all(1, o.data);
    }
    const int fd = ::open(o.path, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0666);
    if (fd < 0) return false;
    bool ok = put_all(fd, o.data);
    const int e = errno;
    if (::close(fd) != 0 && ok) return false;
    errno = e;
    return ok;
}

static void drop(output& o) {
    if (!o.temp.empty()) ::unlink(o.temp.c_str());
    o.temp.clear();
}

static int cannot_write(const output& o, int e) {
    std::fprintf(stderr, "tamrel-asm: cannot write %s: %s\n", o.path, std::strerror(e));
    return 1;
}

// Writes every output, or none: the new files first, then those written in
// place, then the renames (the COM last, so that it is never there
// without its listing).
static int write_all(output* outs, int n) {
    for (int i = 0; i < n; ++i)
        if (!outs[i].direct && !write_temp(outs[i])) {
            const int e = errno;
            for (int j = 0; j < n; ++j) drop(outs[j]);
            return cannot_write(outs[i], e);
        }
    for (int i = 0; i < n; ++i)
        if (outs[i].direct && !write_direct(outs[i])) {
            const int e = errno;
            for (int j = 0; j < n; ++j) drop(outs[j]);
            return cannot_write(outs[i], e);
        }
    for (int i = n - 1; i >= 0; --i) {
        if (outs[i].direct) continue;
        std::error_code e;
        fs::rename(outs[i].temp, outs[i].real, e);
        if (e) {
            for (int j = 0; j < n; ++j) drop(outs[j]);
            for (int j = i + 1; j < n; ++j)  // the listing put in place before it
                if (!outs[j].direct) ::unlink(outs[j].real.string().c_str());
            std::fprintf(stderr, "tamrel-asm: cannot write %s: %s\n", outs[i].path, e.message().c_str());
            return 1;
        }
        outs[i].temp.clear();
    }
    return 0;
}

// The listing file (-l), as NASM writes it: line number, image offset, up
// to nine bytes in hex (a '-' after them when more follow on lines of their
// own), source.
static std::string list_file(const std::string& text, const asm_out& out) {
    std::string l;
    char head[64];
    std::size_t at = 0, b = 0;
    std::uint32_t line = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string src = text.substr(at, nl - at);
        if (!src.empty() && src.back() == '\r') src.pop_back();
        at = nl + 1;
        ++line;
        std::size_t e = b;
        while (e < out.map.size() && out.map[e] == line) ++e;
        bool first = true;
        do {
            const std::size_t n = e - b > 9 ? 9 : e - b;
            std::string hex;
            for (std::size_t i = 0; i < n; ++i) {
                char x[3];
                std::snprintf(x, sizeof x, "%02X", out.bytes[b + i]);
                hex += x;
            }
            if (b + n < e) hex += '-';
            if (n)
                std::snprintf(head, sizeof head, "%6u %08zX %-19s ", line, b, hex.c_str());
            else
                std::snprintf(head, sizeof head, "%6u %-28s ", line, "");
            l += head;
            if (first) l += src;
            while (!l.empty() && l.back() == ' ') l.pop_back();
            l += '\n';
            first = false;
            b += n;
        } while (b < e);
    }
    return l;
}

// A usage error: its line, then the usage.
static int misused(const char* what, const char* a) {
    std::fprintf(stderr, "tamrel-asm: ");
    std::fprintf(stderr, what, a);
    std::fprintf(stderr, "\n%s", usage);
    return 1;
}

static int run(int argc, char** argv) {
    const char *src = nullptr, *out = nullptr, *lst = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-o") || !std::strcmp(a, "-l")) {
            if (i + 1 == argc)
                return misused(a[1] == 'o' ? "%s needs a file after it: -o OUT.com (- for standard output)"
                                           : "%s needs a file after it: -l LISTING (- for standard output)",
                               a);
            (a[1] == 'o' ? out : lst) = argv[++i];
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(a, "-v") || !std::strcmp(a, "--version")) {
            std::fputs("tamrel-asm " TAMREL_VERSION "\n", stdout);
            return 0;
        } else if (a[0] == '-' && a[1] != '\0') {
            return misused("unknown option %s", a);
        } else if (!src) {
            src = a;
        } else {
            return misused("one source only, not also %s", a);
        }
    }
    if (!src) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::string com;
    if (!out) {  // SRC with .com for its extension, where SRC is a file of its own
        std::error_code e;
        if (is_std(src) || (fs::exists(src, e) && (!fs::is_regular_file(src, e) || system_dir(src))))
            return misused("%s is no file of its own to name the output after: give it with -o OUT.com", src);
        com = src;
        const std::size_t slash = com.find_last_of("/\\");
        const std::size_t dot = com.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
            dot > (slash == std::string::npos ? 0 : slash + 1))
            com.erase(dot);
        com += ".com";
        out = com.c_str();
    }
    if (!is_std(src) && same_file(src, out)) return misused("-o %s is the source itself: name another file", out);
    if (lst && !is_std(src) && same_file(src, lst))
        return misused("-l %s is the source itself: name another file", lst);
    if (lst && same_file(out, lst)) return misused("-l %s is also the output: name another file for the listing", lst);
#ifdef _WIN32
    _setmode(0, O_BINARY);
    _setmode(1, O_BINARY);
#endif
    std::string text;
    bool too_big = false;
    if (!slurp(src, text, too_big)) {
        std::fprintf(stderr, "tamrel-asm: cannot read %s: %s\n", src, std::strerror(errno));
        return 1;
    }
    if (too_big) {
        std::fprintf(stderr, "tamrel-asm: %s is over 64 MiB, more than any source of a COM file needs\n", src);
        return 1;
    }
    const asm_out r = assemble(text);
    for (const asm_diag& d : r.diags)
        std::fprintf(stderr, "%s:%d:%d: %s: %s\n", src, d.line, d.col, d.error ? "error" : "warning",
                     d.message.c_str());
    if (!r.ok()) return 1;  // an older output stays as it was
    output outs[2];
    outs[0].path = out;
    outs[0].data.assign(r.bytes.begin(), r.bytes.end());
    if (lst) {
        outs[1].path = lst;
        outs[1].data = list_file(text, r);
    }
    const int n = lst ? 2 : 1;
    for (int i = 0; i < n; ++i) where(outs[i]);
    return write_all(outs, n);
}

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit is a write error, told as one
#endif
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("tamrel-asm: out of memory\n", stderr);
        return 1;
    }
}
