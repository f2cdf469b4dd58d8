// Inside the scanner: the scanning helper as a process of the program
// (platform/scan/protocol_p.h says what goes over its channel). It is
// started without a shell, with a fixed argument list (its file and its
// mode): nothing from outside becomes a command. Its channel is one end of
// a socket pair, so that writing to a helper that has gone is an error, not
// a signal that ends the program.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <string>

namespace cvd::scan {

struct HelperProcess {
    pid_t pid = -1;
    int channel = -1;   // the program's end
};

// Starts the helper file `path` as "<path> <mode>". False, with the cause
// in `why`, when it cannot be started.
bool StartHelper(const QByteArray& path, const char* mode, HelperProcess* helper, QString* why);

// Sends bytes whole (waiting for room); false when the helper has gone.
bool SendAll(int channel, const std::string& bytes);
// Sends bytes only when they fit at once; false otherwise.
bool SendNow(int channel, const std::string& bytes);

// Reads what has come, waiting up to `ms` milliseconds (-1: for ever):
// the byte count, 0 at the end of the stream, -1 when nothing came in
// time, -2 when the read failed.
long ReadSome(int channel, char* buffer, std::size_t size, int ms);

// How a helper ended, once waited for.
struct HelperEnd {
    bool reaped = false;    // it has ended and was waited for
    bool killed = false;    // it was ended here (SIGKILL)
    int status = 0;         // waitpid's status once reaped
};

// Waits up to `graceMs` for the helper to end by itself, then ends it
// (SIGKILL) and waits up to `afterKillMs` more.
HelperEnd EndHelper(pid_t pid, int graceMs, int afterKillMs);
// Ends the helper at once (SIGKILL), without waiting for it.
void KillHelper(pid_t pid);
// Waits for a helper that was killed, for as long as it takes.
void ReapHelper(pid_t pid);

// How a helper's end reads: "exit status 3", "signal 11".
QString DescribeEnd(int status);

}  // namespace cvd::scan
