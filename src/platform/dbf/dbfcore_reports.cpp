// Reports of the table engine: errors raised through the central handler
// and the named points of its writes where a test may stop a writer. (Its
// invariants are the program's soft check, DBF_INVARIANT in dbfcore.h.)
#include "platform/dbf/dbfcore.h"

#include "platform/dbf/testhook_p.h"
#include "platform/sys/error.h"

namespace cvd::dbfcore {

// The points call the engine's seam, which does nothing unless a test
// plugged something in (support/dbhook.h).
void writePoint(const char* point)
{
    DbWriteHook()(point);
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
