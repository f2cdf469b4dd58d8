// The "Printing . . ." box of a running printer job: one button, "&Cancel",
// which aborts the job. A print run of several jobs keeps one box up from
// its first job to its last. A layout window's print run hands it the run's state,
// whose running job it clears and whose run it ends; the caller's call lists
// hand none.
#pragma once

#include "platform/gui/gui.h"

class PRINTER;
struct PRINTRUNSTATE;

// The box as the template "PrintAbortDlg" builds it (modeless).
class PRINTABORTDLG : public DIALOGWINDOW {
public:
    explicit PRINTABORTDLG(WINDOW* owner);
};

class PRINTABORT : public PRINTABORTDLG {
public:
    // The box does not start, watch or end the job: its opener shows it,
    // starts the job, then destroys the job and the box.
    PRINTABORT(WINDOW* owner, PRINTER* job, PRINTRUNSTATE* run = nullptr);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    // Cancel: aborts the job, clears the run's running job and ends the run,
    // closes the box.
    void PUSHBUTTON1();
    // A run of several jobs keeps one box up and hands it each job in turn
    // (none between jobs: a Cancel then still ends the run).
    void JOB(PRINTER* job) { job_ = job; }
    PRINTER* JOB() const { return job_; }
private:
    PRINTER* job_ = nullptr;
    PRINTRUNSTATE* run_ = nullptr;
};
