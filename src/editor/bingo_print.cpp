// The layout window's Print command: the window hands the print run its
// layout model (with the format record), its run state and a narrow host
// through which the run owns its dialogs, switches the window to PREVIEW
// MODE and keeps the printer adjustments; the run reads nothing else of the
// window.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "platform/dbf/memocheck.h"
#include "platform/disk/names.h"
#include "tables/tables.h"
#include "editor/layoutdialogs.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"

namespace {

class BINGOPRINTHOST : public PRINTHOST {
public:
    explicit BINGOPRINTHOST(BINGO& w) : w_(w) {}

    WINDOW* DIALOGOWNER() override { return &w_; }
    void FORMVIEW() override { w_.FORMVIEW(); }
    void UPFORMAT() override { _UPDATEADJ(w_.MODEL().FORMAT, w_.CFORMAT()); }
    QString MISSINGFORMAT() const override { return w_.MISSINGFORMAT(); }
    bool LSETCHANGE() const override { return w_.LSETCHANGE(); }
    void LSETCHANGE(bool on) override { w_.LSETCHANGE(on); }
    QString LAYOUTMEMO() const override
    {
        return w_.OLSV() ? disk::NameOf(DbMemoPath(w_.OLSV()->FULLPATH())) : PRINTHOST::LAYOUTMEMO();
    }
    // A window open to view only has no Select Set.
    QString SETREADAGAIN() const override
    {
        return w_.LVIEWONLY() ? QStringLiteral("Close the window and open the layout again to read it.")
                              : PRINTHOST::SETREADAGAIN();
    }

private:
    BINGO& w_;
};

}  // namespace

void BINGO::PRINTIT()
{
    printThrough([](PRINTSOURCE& source) { ::PRINTIT(source); });
}

void BINGO::printThrough(const std::function<void(PRINTSOURCE&)>& print)
{
    if (printRun_.RUNNING)
        return;                          // a run of this window is printing
    BINGOPRINTHOST host(*this);
    LAYOUTPRINT source(model_, printRun_, &host);
    print(source);
}
