// Form composition.
#include "printing/formprint.h"

#include "fields/fieldkind.h"
#include "layout/layoutdoc.h"
#include "printing/printsource.h"
#include "printing/printrun.h"
#include "printing/printstate.h"
#include "render/pictures.h"

namespace {

// The run as a form's painters see it: the form's serial, the serial-start
// text, the random pool, the set and the board queue.
class FORMRUN : public PAINTRUN {
public:
    FORMRUN(PRINTSOURCE& source, int serial) : source_(source), run_(source.PRINTSTATE()), serial_(serial) {}

    int SERIAL() const override { return serial_; }
    QString NSTART() const override { return run_.NSTART; }
    const QList<qint64>& POOL() const override { return run_.ARA; }
    const CARDOWNER& SET() const override { return source_.DOCUMENT(); }
    PAINTRECORDS* RECORDS() override { return &run_.RECORDS; }
    bool NEXTBOARD(std::optional<BOARD>& board) override
    {
        board.reset();
        if (run_.CANCELLED)
            return false;                    // no board is dealt after Cancel
        COLUMNCOUNTS counts{};
        for (int c = 0; c < BOARDCOLUMNCOUNT; ++c)
            counts[size_t(c)] = source_.COLUMNITEMS(c + 1);
        if (run_.OBSERV.ISOPEN() && !run_.OBSERV.ATEND()) {
            QString error;
            board = run_.OBSERV.DEAL(counts, source_.LGROUPSET(), &error);
            if (!board) {
                run_.ERROR = error.isEmpty() ? QStringLiteral("A board could not be dealt from boards.dbf.") : error;
                run_.CANCELLED = true;
                return false;
            }
        }
        return true;
    }

private:
    PRINTSOURCE& source_;
    PRINTRUNSTATE& run_;
    int serial_;
};

// Slot n's object on the form, by the kind of its descriptor.
void paintSlot(PRINTSOURCE& source, int n, DC& dc, int serial)
{
    FORMRUN run(source, serial);
    PaintObject(PAINTJOB{PAINTPURPOSE::PRINT, dc, source.DOCUMENT(), n, source.CANVAS(), &run});
}

}  // namespace

HMETAFILE ComposeForm(PRINTSOURCE& source, int serial)
{
    PRINTRUNSTATE& run = source.PRINTSTATE();
    if (run.CANCELLED)
        return nullptr;
    auto form = std::make_shared<METAFILE>();
    {
        DC dc(form.get(), source.CANVAS());
        if (!dc.IsValid())
            return nullptr;
        PEN pen;
        pen.STYLE = PS_SOLID;
        pen.WIDTH = 2;
        pen.COLOR = RGBCOLOR(0, 0, 0);
        dc.SelectPen(pen);
        DrawForm(source, dc, serial);
        dc.End();
    }
    // A board that could not be dealt spoils the form: it is not printed.
    if (!run.ERROR.isEmpty())
        return nullptr;
    // So does a picture whose file could not be looked at (the run's looks
    // are kept for the run): it would print as no picture while the file
    // may be there.
    if (const QStringList faults = PictureFaultsInScope(); !faults.isEmpty()) {
        run.ERROR = PictureNotSeen(run.NCARDS - run.NLEFT + 1, faults);
        return nullptr;
    }
    return form;
}

void DrawForm(PRINTSOURCE& source, DC& dc, int serial)
{
    for (const FORMSTEP& step : LayerOrder(FormSlots(source.DOCUMENT()), LAYERUSE::PRINT))
        paintSlot(source, step.SLOT, dc, serial);
}

