// The console on Windows: _write and _read on the runtime's descriptors,
// single keys from the console runtime, Ctrl-C and Ctrl-Break through its
// signals, and the flush timer (a timer-queue timer that only sets a flag).
#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/cp932.h"
#include "console/sys.h"

static HANDLE timer;   // the flush timer while it is armed
static bool timing;    // the flush timer is set up
static HANDLE runner;  // the run's own thread; the runtime's handlers run on another
static DWORD runner_id;
static HANDLE ender;           // the thread that makes the end's writes
static volatile LONG ending;   // sys_last was called
static volatile LONG late;     // the end's time for writing is up
static volatile LONG stopped;  // sys_stop has suspended the run's thread

// A console, not a file, pipe or NUL (which _isatty also calls a device).
static bool console(int fd) {
    DWORD mode;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

static void CALLBACK on_timer(PVOID, BOOLEAN) { con_due = 1; }

void sys_hold() {}  // the runtime's handlers are set in sys_init; before, Ctrl-C ends with status 3 as they would

sys_out sys_init() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &runner, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    runner_id = GetCurrentThreadId();
    _setmode(1, _O_BINARY);  // bytes reach files and pipes unchanged: no CR added before LF
    _setmode(0, _O_BINARY);  // and come from them unchanged: CR LF stays, Ctrl-Z is a byte
    _setmode(2, _O_BINARY);  // the write-error line ends in LF, as on POSIX
    // The runtime runs these handlers on a thread of its own.
    std::signal(SIGINT, con_fatal);
    std::signal(SIGBREAK, con_fatal);
    std::signal(SIGTERM, con_fatal);
    timing = true;
    sys_timer(true);
    if (!console(1)) return {false, text_cp932};
    // The console shows characters of its output code page: UTF-8 and CP932
    // take bytes, any other gets tamrel's texts as UTF-16.
    const UINT cp = GetConsoleOutputCP();
    return {true, cp == CP_UTF8 ? text_utf8 : cp == 932 ? text_cp932 : text_wide};
}

// Every 50 ms while the run goes on, so output waits at most about that.
void sys_timer(bool on) {
    if (!timing || ending) return;
    if (on && !timer) {
        if (!CreateTimerQueueTimer(&timer, nullptr, on_timer, nullptr, 50, 50, WT_EXECUTEDEFAULT)) timer = nullptr;
    } else if (!on && timer) {
        DeleteTimerQueueTimer(nullptr, timer, nullptr);
        timer = nullptr;
    }
}

// Once the end's time is up, the timer cancels the write under way on
// either thread, every 5 ms, so one that began just after waits no longer.
// A write that cannot be cancelled (wine's on a POSIX pipe) cannot hold up
// the end either: 15 ms on, the timer ends the run itself.
static void CALLBACK on_late(PVOID, BOOLEAN) {
    static volatile LONG ticks;
    late = 1;
    if (runner) CancelSynchronousIo(runner);
    if (ender) CancelSynchronousIo(ender);
    if (InterlockedIncrement(&ticks) > 3) {
        con_leave();
        sys_die(SIGINT);
    }
}

// The end's writes get 80 ms: a console held up (a selection in it) or a
// pipe its reader has stopped reading cannot hold up the end.
void sys_last() {
    if (InterlockedExchange(&ending, 1)) return;
    ender = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());  // the right CancelSynchronousIo needs
    HANDLE t;
    CreateTimerQueueTimer(&t, nullptr, on_late, nullptr, 80, 5, WT_EXECUTEDEFAULT);
}

// The handler's thread stops the run's thread, so that only the end writes
// from now on; GetThreadContext waits until it has stopped.
void sys_stop() {
    if (!runner || GetCurrentThreadId() == runner_id) return;
    if (SuspendThread(runner) == static_cast<DWORD>(-1)) return;
    CONTEXT c{};
    c.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(runner, &c);
    stopped = 1;
}

void sys_go() {
    if (InterlockedExchange(&stopped, 0)) ResumeThread(runner);
}

// The runtime reports a pipe whose reader has gone as EINVAL; it is EPIPE.
// (A write the end's timer cancelled is reported so too.)
long sys_write(const char* p, std::size_t n) {
    if (late) {
        errno = ETIMEDOUT;
        return -1;
    }
    const int w = _write(1, p, static_cast<unsigned>(n));
    if (w < 0 && errno == EINVAL && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(1))) == FILE_TYPE_PIPE)
        errno = EPIPE;
    return w;
}

long sys_write_to(int fd, const char* p, std::size_t n) {
    if (late) {
        errno = ETIMEDOUT;
        return -1;
    }
    return _write(fd, p, static_cast<unsigned>(n));
}

long sys_read(unsigned char* p, std::size_t n) { return _read(0, p, static_cast<unsigned>(n)); }

// The file's volume and index, which name it whatever path leads there.
static bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION& i) {
    return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &i) != 0;
}

// Whether the open descriptor fd is the file at path.
static bool same_file(int fd, const char* path) {
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!identity(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), a)) return false;
    const HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool same = identity(h, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return same;
}

// Opened without _O_TRUNC, so that the check comes before anything is lost.
int sys_create(const char* path, const char* keep) {
    int fd = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0 && keep && same_file(fd, keep)) {
        _close(fd);
        return -2;
    }
    // On 0, 1 or 2 (closed by the caller) the file would take their place:
    // the runtime gives the lowest free descriptor, so a copy goes higher.
    int low[3], n = 0;
    while (fd >= 0 && fd <= 2 && n < 3) {
        low[n++] = fd;
        fd = _dup(fd);
    }
    for (int i = 0; i < n; ++i) _close(low[i]);
    // Emptied as _O_TRUNC would: a file on disk only (NUL, a pipe or the
    // console has nothing to empty).
    if (fd >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK && _chsize(fd, 0) != 0) {
        const int e = errno;
        _close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void sys_close(int fd) { _close(fd); }

bool sys_stdin_tty() { return console(0); }

// The runtime gives an extended key as 0x00 or 0xE0 and then its scan
// code; DOS gives 0x00 and the scan code, the scan code on the next read.
int sys_tty_key(int& queued) {
    const int c = _getch();
    if (c == 0x03) std::raise(SIGINT);  // Ctrl-C stays the interrupt when it comes as a key
    if (c == 0x00 || c == 0xE0) {
        queued = _getch();
        return 0x00;
    }
    return c;
}

// Shown as UTF-16, which the console draws whatever its code page.
void sys_wide(const char* cp932) {
    wchar_t w[128];
    DWORD n = 0;
    while (*cp932 && n < sizeof w / sizeof w[0]) w[n++] = static_cast<wchar_t>(cp932_next(cp932));
    DWORD done;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), w, n, &done, nullptr);
}

std::int64_t sys_tell() {
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(0))) != FILE_TYPE_DISK) return -1;
    return _lseeki64(0, 0, SEEK_CUR);
}

// On the handle itself: the run's thread, stopped, may hold the runtime's
// lock of descriptor 0.
void sys_seek_to(std::int64_t at) {
    LARGE_INTEGER to;
    to.QuadPart = at;
    SetFilePointerEx(reinterpret_cast<HANDLE>(_get_osfhandle(0)), to, nullptr, FILE_BEGIN);
}

void sys_restore() {}  // the console runtime changes no settings that outlive a read

// A pipe whose reader has gone is in its closing state. The state comes
// from ntdll's NtQueryInformationFile (FilePipeLocalInformation), which
// needs only the right to read attributes, which the write end of a pipe
// has; nothing is written to ask it. A pipe that does not answer (as the
// POSIX pipes under wine do not) is taken to be there: its next write
// will tell.
namespace {
struct pipe_local {  // FILE_PIPE_LOCAL_INFORMATION
    ULONG type, configuration, most, instances, inquota, readable, outquota, writable, state, end;
};
struct io_status {  // IO_STATUS_BLOCK
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};
using query_fn = LONG(WINAPI*)(HANDLE, io_status*, PVOID, ULONG, int);
constexpr int file_pipe_local_information = 24;
constexpr ULONG pipe_closing = 4;  // FILE_PIPE_CLOSING_STATE
}  // namespace

static HANDLE outpipe() {  // standard output if it is a pipe, else nullptr
    static const HANDLE h = [] {
        const HANDLE o = reinterpret_cast<HANDLE>(_get_osfhandle(1));
        return GetFileType(o) == FILE_TYPE_PIPE ? o : nullptr;
    }();
    return h;
}

bool sys_gone() {
    static const query_fn query = [] {
        const HMODULE nt = GetModuleHandleW(L"ntdll.dll");
        return nt ? reinterpret_cast<query_fn>(reinterpret_cast<void*>(GetProcAddress(nt, "NtQueryInformationFile")))
                  : nullptr;
    }();
    const HANDLE h = outpipe();
    if (!h || !query) return false;
    io_status io{};
    pipe_local info{};
    return query(h, &io, &info, sizeof info, file_pipe_local_information) >= 0 && info.state == pipe_closing;
}

void sys_error(const char* p, std::size_t n) { _write(2, p, static_cast<unsigned>(n)); }

void sys_exit(int status) { _exit(status); }

// Status 3, the runtime's for Ctrl-C. TerminateProcess, not the runtime's
// exit: the run's thread, stopped, may hold a lock that an orderly exit
// would wait for. Everything is written by now.
void sys_die(int) {
    TerminateProcess(GetCurrentProcess(), 3);
    _exit(3);
}

// With standard output a pipe, wakes every 50 ms only to see whether its
// reader has gone; otherwise sleeps until a signal.
void sys_idle() {
    if (!outpipe())
        for (;;) Sleep(INFINITE);
    for (;;) {
        Sleep(50);
        if (sys_gone()) con_gone();
    }
}
