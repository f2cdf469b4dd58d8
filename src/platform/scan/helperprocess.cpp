// The scanning helper's process: started with posix_spawn (no shell, no
// outside text in its arguments), its channel read with a bound, and ended
// and waited for.

#include "platform/scan/helperprocess_p.h"

#include "platform/disk/disk.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace cvd::scan {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

// Both ends are close-on-exec, so the only copy the helper keeps is the one dup2 places on its
// standard input. Once the helper's end is dropped here, the program holds just ends[0], and a
// helper that exits shows up as end of stream there.
bool StartHelper(const QByteArray& path, const char* mode, HelperProcess* helper, QString* why)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *why = QStringLiteral("no channel to the scanning helper: %1").arg(errorText(errno));
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    // The helper's end becomes its standard input (dup2 clears close-on-exec).
    posix_spawn_file_actions_adddup2(&files, ends[1], 0);
    // Every signal at its default and none blocked, whatever this thread has.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP are removed because their handling cannot be changed, so listing them
    // for reset would have no effect.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn takes char* arguments, so the path and mode are copied into buffers it can be
    // handed.
    QByteArray file = path;
    QByteArray modeName(mode);
    char* argv[] = {file.data(), modeName.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so rc itself is passed to
    // errorText.
    const int rc = posix_spawn(&pid, file.constData(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    disk::Drop(ends[1]);
    if (rc != 0) {
        disk::Drop(ends[0]);
        *why = QStringLiteral("the scanning helper %1 cannot start: %2").arg(QString::fromLocal8Bit(path), errorText(rc));
        return false;
    }
    helper->pid = pid;
    helper->channel = ends[0];
    return true;
}

// Repeats after partial sends and interrupted calls. MSG_NOSIGNAL turns a helper that has gone
// into an error instead of SIGPIPE. A send of 0 bytes counts as failure, so the loop cannot spin.
bool SendAll(int channel, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(channel, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool SendNow(int channel, const std::string& bytes)
{
    // Does not block; true only when the whole buffer is taken in one call.
    const ssize_t n = ::send(channel, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == ssize_t(bytes.size());
}

long ReadSome(int channel, char* buffer, std::size_t size, int ms)
{
    pollfd p{channel, POLLIN, 0};
    const int ready = poll(&p, 1, ms);
    // An interrupted poll is reported like a timeout (-1), so the caller simply tries again.
    if (ready < 0)
        return errno == EINTR ? -1 : -2;
    if (ready == 0)
        return -1;
    const disk::Moved n = disk::Read(channel, buffer, qint64(size), QString());
    // EAGAIN from the read is also treated as nothing yet; any other failure gives -2.
    if (!n.isYes())
        return n.error == EAGAIN ? -1 : -2;
    return long(n.bytes);
}

namespace {

// Waits up to `ms` for the helper to end: true once it was waited for.
bool waitFor(pid_t pid, int ms, int* status)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid)
            return true;
        // An error such as ECHILD means there is no child left to wait for, so waiting stops and
        // status is left as it was.
        if (r < 0 && errno != EINTR)
            return true;   // not ours any more: nothing to wait for
        if (std::chrono::steady_clock::now() >= until)
            return false;
        // Checks every 5 ms; with ms = 1000 that is about 200 waitpid calls before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

HelperEnd EndHelper(pid_t pid, int graceMs, int afterKillMs)
{
    HelperEnd end;
    if (waitFor(pid, graceMs, &end.status)) {
        end.reaped = true;
        return end;
    }
    kill(pid, SIGKILL);
    end.killed = true;
    // If the helper has still not been reaped after the kill, reaped stays false and the caller
    // can block in ReapHelper.
    end.reaped = waitFor(pid, afterKillMs, &end.status);
    return end;
}

void KillHelper(pid_t pid)
{
    kill(pid, SIGKILL);
}

void ReapHelper(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

QString DescribeEnd(int status)
{
    // For example, a helper that called _exit(3) reads "exit status 3".
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    if (WIFEXITED(status))
        return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
    return QStringLiteral("status %1").arg(status);
}

}  // namespace cvd::scan
