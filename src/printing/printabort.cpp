// The print abort box.
#include "printing/printabort.h"

#include "platform/print/print.h"
#include "printing/printstate.h"

PRINTABORTDLG::PRINTABORTDLG(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("PrintAbortDlg"), false) {}

PRINTABORT::PRINTABORT(WINDOW* owner, PRINTER* job, PRINTRUNSTATE* run)
    : PRINTABORTDLG(owner), job_(job), run_(run)
{
}

void PRINTABORT::BUTTONCLICK(const CONTROLEVENT& e)
{
    // The name is upper-cased first, so the control name's case does not matter.
    if (e.NAME.toUpper() == QLatin1String("PUSHBUTTON1"))
        PUSHBUTTON1();
}

void PRINTABORT::PUSHBUTTON1()
{
    if (job_)
        job_->ABORT();
    // After this, JOB() returns null; any later Cancel cannot abort the same job again.
    job_ = nullptr;
    if (run_) {
        run_->OPRNTR = nullptr;
        run_->CANCELLED = true;
    }
    ENDWINDOW();
}
