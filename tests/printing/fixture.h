// Helpers of the printing tests: a printer job whose page handler is a
// function of the test (support/testjob.h), and ink found on page images.
#pragma once

#include "platform/print/print.h"
#include "support/kinds.h"
#include "support/scripted.h"
#include "support/testjob.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <functional>

// The bounding box of the dark pixels of an image (or of a part of it).
inline QRect InkBox(const QImage& image, QRect within = QRect())
{
    if (within.isNull())
        within = image.rect();
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// ---------------------------------------------------------------------------
// A layout standing in for the layout window: a hidden data window holding a
// layout model, with the "Numbers (default)" set, a board queue
// in a temporary data folder and number fields that draw their serial.

#include "layout/layoutdoc.h"
#include "freespot.h"
#include "printing/core/boardqueue.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/card_grid.h"
#include "render/object_owner.h"
#include "render/object_text_controls.h"
#include "support/datafolder.h"
#include "support/dbfbytes.h"
#include "support/numbersset.h"

#include <QDir>

// Shows a print dialog and presses its Print button inside the dialog's own
// modal loop; a dialog that refuses to end is closed with 0. The result.
template <class DLG>
int PressPrintWhileShown(DLG& dlg)
{
    int result = -1;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        if (d != &dlg)
            return;
        dlg.PUSHBUTTON1();
        result = dlg.RESULT();
        if (result != 1)
            dlg.ENDDIALOG(0);
    });
    dlg.SHOW();
    GuiTest::SetModalHandler({});
    return result;
}

class TESTLAYOUT : public DATAWINDOW, public PRINTSOURCE, public PRINTHOST, public LAYOUTOWNER {
public:
    explicit TESTLAYOUT(WINDOW* owner = nullptr) : DATAWINDOW(owner)
    {
        SIZE(QSize(500, 500));
        headers = numbersset::Headers();
        columns = numbersset::Columns();
        format.FORI = QStringLiteral("P");
        format.FHIG = 11.0;
        format.FWID = 8.5;
        format.SUBH = 2.0;
        format.SUBW = 2.0;
        format.NSUB = 1;
        for (int i = 0; i < FORMATRECORD::ORIGINCOUNT; ++i)
            format.ORIGINS[size_t(i)] = {0.25 + 2.0 * (i % 3), 0.25 + 2.0 * (i / 3)};   // three across, rows upwards
    }

    // Slots: a card grid or a number field at (x, y) of size (w, h), y up,
    // written into the layout model. A card grid also gets its control (the
    // canvas's own drawing of a card).
    BCONTROL* AddGrid(int slot, QRect box)
    {
        auto* g = new BCONTROL(this, 4000 + slot, box.topLeft(), box.size());
        SetSlot(slot, QString(79, QLatin1Char(' ')) + QLatin1Char('B'), box);
        return g;
    }
    void AddNumber(int slot, QRect box, bool random = false)
    {
        QString spec(80, QLatin1Char(' '));
        if (random)
            spec[74] = QLatin1Char('R');
        spec[79] = QLatin1Char('N');
        SetSlot(slot, spec, box);
    }

    // The layout model, for slots of any kind (their texts, rich texts and
    // picture files).
    LAYOUTDOC& MODEL() { return doc_; }

    // Any descriptor, placed at the box.
    void SetSlot(int slot, const QString& spec, QRect box = QRect())
    {
        OBJECTSPEC s(spec);
        if (!s.ISBLANK())
            s.SETGEOMETRY(CANVASBOX{box.x(), box.y(), box.width(), box.height()}, true);
        doc_.SETSPEC(slot, s);
    }

    // LAYOUTOWNER: the card grids' controls draw the set through it
    QList<SETITEM> AHEAD() const override { return headers; }
    QList<SETITEM> ACOL(int column) const override { return columns.value(column - 1); }
    int NENDX() const override { return endX; }
    int NTOPY() const override { return topY; }
    void PAINTUNDER(int, DC&) override {}

    // PRINTSOURCE
    const LAYOUTDOC& DOCUMENT() const override
    {
        doc_.NENDX = endX;
        doc_.NTOPY = topY;
        doc_.HEAD = headers;
        for (int c = 0; c < 5; ++c)
            doc_.COLUMNS[size_t(c)] = columns.value(c);
        return doc_;
    }
    PRINTHOST* HOST() override { return this; }     // the stand-in is the window side too
    WINDOW* DIALOGOWNER() override { return this; }
    FORMATRECORD& FORMAT() override { return format; }
    void UPFORMAT() override { ++upformats; }
    bool LSETCOMPLETE() const override { return complete; }
    int NSETBOXES() const override { return setBoxes; }
    int __GETNUMBOARDS() const override
    {
        return doc_.SLOTS.GETNUMBOARDS();
    }
    bool __ISRAND() const override { return hasField(true); }
    bool __ISNUM() const override { return hasField(false); }
    // The pool's shuffle: recorded, and the pool reversed.
    void SHAKE(QList<qint64>& pool, qint64 top, int count) override
    {
        shakes.append({pool, top, count});
        std::reverse(pool.begin(), pool.end());
    }
    // The number field: its box filled black when `fillNumbers`, and the
    // serial (or the random number) in large digits; every call recorded.
    // The number kind of the table paints this layout's number fields so.
    void METANUMBER(int slot, DC& dc, int serial)
    {
        const CANVASBOX b = doc_.BOX(slot);
        const QPoint o(b.X, b.Y);
        const QSize s(b.W, b.H);
        qint64 value = serial;
        if (NumberIsRandom(doc_.SPEC(slot))) {
            const int k = serial - StartOf(state.NSTART) + 1;
            value = k >= 1 && k <= state.ARA.size() ? state.ARA[k - 1] : 0;
        }
        numbers.append({slot, value});
        if (onNumber)
            onNumber(serial);
        const QRect box(o.x(), topY - o.y() - s.height(), s.width(), s.height());
        if (fillNumbers)
            dc.FillRect(box, RGBCOLOR(0, 0, 0));
        LOGFONT f;
        f.FACENAME = QStringLiteral("Arial");
        f.HEIGHT = -20;
        dc.SelectFont(f);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(box.x() + 2, box.y() + 2, QStringLiteral("Serial %1").arg(value));
    }
    PRINTRUNSTATE& PRINTSTATE() override { return state; }
    void FORMVIEW() override { ++formviews; }

    static int StartOf(const QString& nstart) { return nstart.trimmed().toInt(); }

    QList<SETITEM> headers;
    QList<QList<SETITEM>> columns;
    FORMATRECORD format;
    int endX = 192, topY = 192;         // two inches of display pixels
    bool complete = true;
    int setBoxes = 0;
    bool fillNumbers = false;
    int upformats = 0, formviews = 0;
    QList<QPair<int, qint64>> numbers;   // (slot, value drawn)
    struct SHAKECALL {
        QList<qint64> POOL;                // as handed in
        qint64 TOP = 0;
        int COUNT = 0;
    };
    QList<SHAKECALL> shakes;
    std::function<void(int serial)> onNumber;
    PRINTRUNSTATE state;

private:
    bool hasField(bool random) const { return random ? doc_.SLOTS.ISRAND() : doc_.SLOTS.ISNUM(); }
    mutable LAYOUTDOC doc_;          // the layout model the forms are composed from
    SCOPEDPAINTER numberPainter_{QLatin1Char('N'), [this](const PAINTJOB& job) {
        if (&job.LAYOUT != &doc_ || job.PURPOSE != PAINTPURPOSE::PRINT || !job.RUN)
            return false;
        METANUMBER(job.SLOTNO, job.SURFACE, job.RUN->SERIAL());
        return true;
    }};
};

// A data folder with assets\freespot.bmp and a board queue source.
class PrintFolderTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        QDir(root).mkpath(QStringLiteral("assets"));
        QFile f(P(QStringLiteral("assets/freespot.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mkdata::freespotBmp());
    }
    // A queue of n boards: board k holds items k.. of each column (wrapping).
    void MakeQueue(int n, const QString& file = QStringLiteral("boards.dbf"))
    {
        QString err;
        ASSERT_TRUE(DBSERVER::CREATE(P(file), BoardStructure(), &err)) << err.toStdString();
        DBSERVER t(P(file), false);
        for (int k = 0; k < n; ++k) {
            ASSERT_TRUE(t.APPEND());
            for (int f = 1; f <= 25; ++f) {
                const int c = (f - 1) / 5, r = (f - 1) % 5;
                const int v = f == 13 ? 0 : 15 * c + 1 + (k + r) % 15;
                ASSERT_TRUE(t.FIELDPUT(QStringLiteral("B%1").arg(f), v));
            }
            ASSERT_TRUE(t.FIELDPUT(QStringLiteral("SEQ"), k + 1));
        }
        ASSERT_TRUE(t.CLOSE());
    }
    // Records of boards.dbf not marked deleted, read from the file's bytes:
    // works while a run holds the queue for itself.
    int LiveBoardsOnDisk() { return LiveRecordsOnDisk(P(QStringLiteral("boards.dbf"))); }
    // Records of boards.dbf still to deal, and all of them.
    int LiveBoards()
    {
        DBSERVER t(P("boards.dbf"), true, true);
        int n = 0;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            ++n;
        return n;
    }
};
