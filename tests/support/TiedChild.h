// A program a test starts that ends with the test process. A test process
// that dies (a crash, Xlib's exit on an X error) would otherwise leave its
// program running on the shared display, holding the single-instance lock
// and the global hotkeys, and every test after it would fail for that.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// Starts `path` with `argv` and `envp`; the standard input from /dev/null
// and the outputs into the files named (nullptr: the test's own). The
// program is killed when the thread that started it ends. -1 when it could
// not be started; a program that cannot be run ends at once with 127.
// With `fileSizeLimit` no file of the program grows past that many bytes
// (a full disk: its writes past the limit fail, the signal is ignored).
// With `workingDirectory` the program starts in that folder (else in the
// test's own).
inline pid_t StartTiedChild(const char* path, char* const argv[], char* const envp[],
                            const char* stdoutFile = nullptr, const char* stderrFile = nullptr,
                            rlim_t fileSizeLimit = RLIM_INFINITY, const char* workingDirectory = nullptr) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only async-signal-safe calls from here to the exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(127);
    const auto redirect = [](const char* file, int fd, int flags) {
        const int opened = open(file, flags, 0600);
        if (opened < 0 || (opened != fd && dup2(opened, fd) < 0))
            _exit(127);
        if (opened != fd)
            close(opened);
    };
    redirect("/dev/null", 0, O_RDONLY);
    if (stdoutFile)
        redirect(stdoutFile, 1, O_WRONLY | O_CREAT | O_TRUNC);
    if (stderrFile)
        redirect(stderrFile, 2, O_WRONLY | O_CREAT | O_TRUNC);
    if (fileSizeLimit != RLIM_INFINITY) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        rlimit limit{};
        if (sigaction(SIGXFSZ, &ignore, nullptr) != 0 || getrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(127);
        limit.rlim_cur = fileSizeLimit;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(127);
    }
    if (workingDirectory && chdir(workingDirectory) != 0)
        _exit(127);
    execve(path, argv, envp);
    _exit(127);
}

} // namespace testsupport
