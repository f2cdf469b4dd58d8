// The soft check (softcheck.h): an abort in the test programs and the fuzz
// targets, an entry in the error log in the program.
#include "platform/sys/softcheck.h"

#include "platform/sys/error.h"

#include <cstdio>
#include <cstdlib>

// Defined (true) by the mains of the test programs and by the fuzz targets;
// in the program the weak reference stays null.
extern "C" bool cvdAbortOnBrokenInvariant __attribute__((weak));

bool SoftCheckBroken(const char* what, const char* condition, const char* file, int line)
{
    if (&cvdAbortOnBrokenInvariant != nullptr && cvdAbortOnBrokenInvariant) {
        std::fprintf(stderr, "invariant broken: %s (%s is false at %s:%d)\n", what, condition, file, line);
        std::fflush(stderr);
        std::abort();
    }
    ERRORINFO e;
    e.SUBSYSTEM = QStringLiteral("CHECK");
    e.OPERATION = QStringLiteral("CHECK");
    e.DESCRIPTION = QStringLiteral("internal check failed: %1 (%2 is false at %3:%4)")
                        .arg(QString::fromUtf8(what), QString::fromUtf8(condition), QString::fromUtf8(file))
                        .arg(line);
    e.CANDEFAULT = true;
    e.WARNING = true;
    AppendErrorLog(WithCallContext(e));
    return false;
}
