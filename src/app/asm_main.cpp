// tamrel-asm: assembles a NASM source of tamrel's instructions into a COM
// file, with NASM's bytes, and optionally a listing.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "asm/asm.h"

static const char usage[] = "usage: tamrel-asm SRC.asm [-o OUT.com] [-l LISTING]\n";

static bool slurp(const char* path, std::string& text) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Writes a whole file; on failure removes what it wrote.
static bool spill(const char* path, const std::string& data) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0 || !wrote) {
        std::remove(path);
        return false;
    }
    return true;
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

int main(int argc, char** argv) {
    const char *src = nullptr, *out = nullptr, *lst = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if ((!std::strcmp(a, "-o") || !std::strcmp(a, "-l")) && i + 1 < argc) {
            (a[1] == 'o' ? out : lst) = argv[++i];
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "tamrel-asm: unknown option %s\n%s", a, usage);
            return 1;
        } else if (!src) {
            src = a;
        } else {
            std::fprintf(stderr, "tamrel-asm: one source only\n%s", usage);
            return 1;
        }
    }
    if (!src) {
        std::fputs(usage, stderr);
        return 1;
    }
    std::string text;
    if (!slurp(src, text)) {
        std::fprintf(stderr, "tamrel-asm: cannot read %s: %s\n", src, std::strerror(errno));
        return 1;
    }
    std::string com;
    if (!out) {  // SRC with .com for its extension
        com = src;
        const std::size_t slash = com.find_last_of("/\\");
        const std::size_t dot = com.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
            dot > (slash == std::string::npos ? 0 : slash + 1))
            com.erase(dot);
        com += ".com";
        out = com.c_str();
    }
    const asm_out r = assemble(text);
    for (const asm_diag& d : r.diags)
        std::fprintf(stderr, "%s:%d:%d: %s: %s\n", src, d.line, d.col, d.error ? "error" : "warning",
                     d.message.c_str());
    if (!r.ok()) return 1;
    if (!spill(out, std::string(r.bytes.begin(), r.bytes.end()))) {
        std::fprintf(stderr, "tamrel-asm: cannot write %s: %s\n", out, std::strerror(errno));
        return 1;
    }
    if (lst && !spill(lst, list_file(text, r))) {
        std::fprintf(stderr, "tamrel-asm: cannot write %s: %s\n", lst, std::strerror(errno));
        return 1;
    }
    return 0;
}
