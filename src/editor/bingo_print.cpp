// The layout window's Print command: the window seen as a print source (the
// format record, the set in use, the layout model whose objects the kinds'
// painters draw on each form), handed to the print run.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "editor/layoutdialogs.h"
#include "platform/draw/draw.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"

namespace {

class BINGOPRINTSOURCE : public PRINTSOURCE {
public:
    explicit BINGOPRINTSOURCE(BINGO& w) : w_(w), state_(w.PRINTRUN()) {}

    QList<SETITEM> AHEAD() const override { return w_.AHEAD(); }
    QList<SETITEM> ACOL(int column) const override { return w_.ACOL(column); }
    bool LGROUPSET() const override { return w_.LGROUPSET(); }
    const LAYOUTDOC& DOCUMENT() const override { return w_.MODEL(); }
    QList<LAYOUTSLOT> ALAYOUT() const override { return w_.ALAYOUT(); }
    int SLOTOF(const WINDOW* control) const override { return w_.SLOTOF(control); }
    int NENDX() const override { return w_.NENDX(); }
    int NTOPY() const override { return w_.NTOPY(); }
    void PAINTUNDER(int slot, DC& dc) override { w_.PAINTUNDER(slot, dc); }

    WINDOW* PRINTWINDOW() override { return &w_; }
    FORMATRECORD& FORMAT() override { return w_.MODEL().FORMAT; }
    QString MISSINGFORMAT() const override { return w_.MISSINGFORMAT(); }
    void UPFORMAT() override { _UPDATEADJ(w_.MODEL().FORMAT, w_.CFORMAT()); }
    bool LSETCOMPLETE() const override { return w_.MODEL().LSETCOMPLETE; }
    int NSETBOXES() const override { return w_.MODEL().NSETBOXES; }
    bool LSETCHANGE() const override { return w_.LSETCHANGE(); }
    void LSETCHANGE(bool on) override { w_.LSETCHANGE(on); }
    void SHAKE(QList<qint64>& pool, qint64 top, int count) override { w_.SHAKE(pool, top, count); }
    int __GETNUMBOARDS() const override { return w_.__GETNUMBOARDS(); }
    bool __ISRAND() const override { return w_.__ISRAND(); }
    bool __ISNUM() const override { return w_.__ISNUM(); }
    bool __ISBACKGROUND() const override { return w_.__ISBACKGROUND(); }
    // The window's own run state: the window refuses to close while a run
    // of it is going.
    PRINTRUNSTATE& PRINTSTATE() override { return state_; }
    void FORMVIEW() override { w_.FORMVIEW(); }

private:
    BINGO& w_;
    PRINTRUNSTATE& state_;               // the window's own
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
    BINGOPRINTSOURCE source(*this);
    print(source);
}
