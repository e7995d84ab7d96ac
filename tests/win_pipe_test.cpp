// tamrel.exe writing into a Windows pipe (one made by CreatePipe, as cmd
// makes one for "|") whose reader goes away: the run must end soon after,
// quietly and with status 0, whether or not it writes again. Built with
// the Windows build and run under wine; tamrel.exe is looked for beside
// this program, and TAMREL_ENGINE is passed on to it.
//
//     win_pipe_test.exe        (exit status 0: every case passed)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "writers.h"

namespace {

using writers::a_then_4c;
using writers::bytes;
using writers::loop_lines;
using writers::loop_output;
using writers::slow_writer;

std::string here() {  // this program's directory, with its separator
    char p[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, p, sizeof p);
    std::string s(p, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

int failures;

void check(bool ok, const char* name, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED %s: %s\n", name, what);
        ++failures;
    }
}

double now() { return static_cast<double>(GetTickCount64()) / 1000.0; }

// Writes image as the COM file com; false when it cannot.
bool write_com(const std::string& com, const bytes& image) {
    FILE* f = std::fopen(com.c_str(), "wb");
    return f && std::fwrite(image.data(), 1, image.size(), f) == image.size() && std::fclose(f) == 0;
}

// Starts tamrel.exe from dir on com, with NUL as its keys and out and err
// (inheritable) as its output and errors; false when it cannot.
bool start(const std::string& dir, const std::string& com, HANDLE out, HANDLE err, PROCESS_INFORMATION& pi) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    pi = {};
    std::string cmd = "\"" + dir + "tamrel.exe\" \"" + com + "\"";
    const BOOL made = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(in);
    return made;
}

// Runs tamrel.exe on image with standard output the write end of a new
// pipe; reads the bytes of expect (within 0.5 s), then closes the read
// end. The run must still be going when they arrive, and must end within
// limit seconds after the read end is closed, with status 0 and nothing
// on standard error.
void reader_leaves(const char* name, const bytes& image, const std::string& expect, double limit) {
    const std::string dir = here();
    const std::string com = dir + name + ".com";
    if (!write_com(com, image)) return check(false, name, "cannot write the COM file");

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r, w, er, ew;
    if (!CreatePipe(&r, &w, &sa, 0) || !CreatePipe(&er, &ew, &sa, 0)) return check(false, name, "CreatePipe");
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(er, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION pi;
    const bool made = start(dir, com, w, ew, pi);
    CloseHandle(w);
    CloseHandle(ew);
    if (!made) {
        CloseHandle(r);
        CloseHandle(er);
        return check(false, name, "cannot start tamrel.exe");
    }

    const std::size_t want = expect.size();
    std::string got;
    const double t0 = now();
    while (got.size() < want && now() - t0 < 0.5) {
        DWORD avail = 0;
        if (!PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr)) break;
        if (avail == 0) {
            Sleep(5);
            continue;
        }
        char b[64];
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(want - got.size() < sizeof b ? want - got.size() : sizeof b);
        if (!ReadFile(r, b, ask, &n, nullptr)) break;
        got.append(b, n);
    }
    check(got == expect, name, "the bytes did not arrive within 0.5 s");
    check(WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT, name, "the run ended before its reader left");
    const double left = now();
    CloseHandle(r);
    const DWORD ended = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit * 1000));
    check(ended == WAIT_OBJECT_0, name, "the run went on after its reader had gone");
    if (ended != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, INFINITE);
    } else {
        std::printf("%s: ended %.2f s after its reader left\n", name, now() - left);
    }
    DWORD status = 99;
    GetExitCodeProcess(pi.hProcess, &status);
    if (ended == WAIT_OBJECT_0) check(status == 0, name, "exit status not 0");
    char e[256];
    DWORD en = 0;
    DWORD eavail = 0;
    if (PeekNamedPipe(er, nullptr, 0, nullptr, &eavail, nullptr) && eavail > 0) ReadFile(er, e, sizeof e, &en, nullptr);
    check(en == 0, name, "something on standard error");
    CloseHandle(er);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    DeleteFileA(com.c_str());
}

// Ctrl-C for tamrel.exe writing into a pipe nobody reads: the run ends all
// the same, with the runtime's status for it, 3, within 1 s (a bound that
// tells a hang), and what reached the pipe is a prefix of the output. The
// Ctrl-C comes as the system sends one: a thread started in the process at
// kernelbase's CtrlRoutine (wine, without a terminal, has no console to
// send one through).
void ctrl_c_stalled(const char* name) {
    const std::string dir = here();
    const std::string com = dir + name + ".com";
    if (!write_com(com, loop_lines)) return check(false, name, "cannot write the COM file");
    const HMODULE kb = GetModuleHandleA("kernelbase.dll");
    const FARPROC ctrl = kb ? GetProcAddress(kb, "CtrlRoutine") : nullptr;
    if (!ctrl) return check(false, name, "no CtrlRoutine in kernelbase.dll");
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r, w;
    if (!CreatePipe(&r, &w, &sa, 0)) return check(false, name, "CreatePipe");
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION pi;
    const bool made = start(dir, com, w, GetStdHandle(STD_ERROR_HANDLE), pi);
    CloseHandle(w);
    if (!made) {
        CloseHandle(r);
        return check(false, name, "cannot start tamrel.exe");
    }
    // Full once it holds no more for a while.
    DWORD avail = 0, was = ~0u;
    for (int i = 0; i < 100 && (avail == 0 || avail != was); ++i) {
        was = avail;
        Sleep(20);
        PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr);
    }
    check(avail > 0 && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT, name, "no output, or the run ended");
    const double t0 = now();
    const HANDLE t = CreateRemoteThread(pi.hProcess, nullptr, 0,
                                        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(ctrl)),
                                        reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(CTRL_C_EVENT)), 0, nullptr);
    check(t != nullptr, name, "CreateRemoteThread");
    if (t) CloseHandle(t);
    const DWORD ended = WaitForSingleObject(pi.hProcess, 1000);
    check(ended == WAIT_OBJECT_0, name, "the run went on after Ctrl-C");
    if (ended != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, INFINITE);
    } else {
        std::printf("%s: ended %.2f s after Ctrl-C, %lu bytes in the pipe\n", name, now() - t0,
                    static_cast<unsigned long>(avail));
    }
    DWORD status = 99;
    GetExitCodeProcess(pi.hProcess, &status);
    if (ended == WAIT_OBJECT_0) check(status == 3, name, "exit status not 3");
    std::string got;
    for (;;) {
        DWORD n = 0;
        char b[4096];
        if (!PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr) || avail == 0) break;
        if (!ReadFile(r, b, sizeof b, &n, nullptr) || n == 0) break;
        got.append(b, n);
    }
    check(got == loop_output(got.size()), name, "the output is not a prefix");
    CloseHandle(r);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    DeleteFileA(com.c_str());
}

}  // namespace

int main() {
    // Nothing is written after "A": the run notices all the same.
    reader_leaves("a4c", a_then_4c, "A", 1.0);
    // Writes go on slowly: the next flush finds the pipe closed.
    reader_leaves("slow", slow_writer(), "wwwwwwwwww", 0.5);
    // Ctrl-C with the pipe full and its reader not reading.
    ctrl_c_stalled("stalled");
    if (failures == 0) std::printf("win_pipe_test: all passed\n");
    return failures == 0 ? 0 : 1;
}
