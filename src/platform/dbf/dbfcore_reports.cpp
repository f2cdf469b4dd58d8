// Reports of the table engine: errors raised through the central handler,
// broken invariants (see DBF_INVARIANT in dbfcore.h: an abort in the test
// programs, a refusal in the program), and the named points of its writes
// where a test may stop a writer.
#include "platform/dbf/dbfcore.h"

#include "platform/dbf/testhook_p.h"
#include "platform/sys/error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Defined (true) by the main of the test programs only; in the program the
// weak reference stays null.
extern "C" bool cvdAbortOnBrokenInvariant __attribute__((weak));

namespace cvd::dbfcore {

namespace {

std::atomic<TestHookFn> hookFn{nullptr};

} // namespace

void setTestHook(TestHookFn fn)
{
    hookFn.store(fn, std::memory_order_release);
}

bool brokenInvariant(const char* what, const char* file, int line)
{
    if (&cvdAbortOnBrokenInvariant != nullptr && cvdAbortOnBrokenInvariant) {
        std::fprintf(stderr, "table engine: invariant broken: %s (%s:%d)\n", what, file, line);
        std::fflush(stderr);
        std::abort();
    }
    return false;
}

void testHook(const char* point)
{
    if (const TestHookFn fn = hookFn.load(std::memory_order_acquire))
        fn(point);
}

ErrorChoice raise(int gencode, int subcode, const QString& operation, const QString& func, const QString& file,
                  const QString& description, bool canRetry, const QStringList& args)
{
    ERRORINFO e;
    e.GENCODE = gencode;
    e.SUBSYSTEM = QStringLiteral("DBFNTX");
    e.SUBCODE = subcode;
    e.OPERATION = operation;
    e.FUNCNAME = func;
    e.FILENAME = file;
    e.DESCRIPTION = description;
    e.CANRETRY = canRetry;
    e.CANDEFAULT = true;
    e.ARGS = args;
    return RaiseError(e);
}

} // namespace cvd::dbfcore
