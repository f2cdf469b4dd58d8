// The table of kinds is open: a kind that only this test knows (one class
// and one line putting it into the table, as a kind of the program is one
// file and one line of the table) is loaded, checked, saved, printed by a
// run without a window and previewed, with nothing else of the program
// knowing it; once it is out of the table its objects are of no kind again.
#include "printpdf.h"

#include "editor/core/loadcheck.h"
#include "editor/core/modes.h"
#include "editor/core/painting.h"
#include "fields/fieldkind.h"
#include "layout/layerorder.h"
#include "layout/layoutdoc.h"
#include "platform/draw/draw.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "support/kinds.h"
#include "support/pdfprint.h"
#include "support/pictures.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Kind "S", a stamp: in layer 5 with the rotatable texts; on a printed form
// the word "STAMPED" and the form's serial at its box's top-left corner, in
// the preview its box filled red.
class STAMPKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('S'); }
    QString NAME() const override { return QStringLiteral("stamp"); }
    BUILDORDER BUILDPASS() const override { return {9, false, false, false}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool, LAYERUSE) const override { return LAYERPLACE{5, 0, true}; }
    void PAINT(const PAINTJOB& job) const override
    {
        const CANVASBOX b = job.BOX();
        DC& dc = job.SURFACE;
        if (job.PURPOSE == PAINTPURPOSE::PREVIEW) {
            dc.FillRect(QRect(b.X, b.Y, b.W, b.H), RGBCOLOR(255, 0, 0));
            return;
        }
        LOGFONT f;
        f.FACENAME = QStringLiteral("Arial");
        f.HEIGHT = -20;
        dc.SelectFont(f);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(b.X, job.NTOPY() - b.TOP(), QStringLiteral("STAMPED%1").arg(job.RUN ? job.RUN->SERIAL() : 0));
    }
};

QString StampSpec(const CANVASBOX& box)
{
    OBJECTSPEC spec(QString(OBJECTSPEC::LENGTH - 1, QLatin1Char(' ')) + QLatin1Char('S'));
    spec.SETGEOMETRY(box, false);
    return spec.TEXT();
}

class OpenKindTest : public PrintPdfTest {};

TEST_F(OpenKindTest, AKindOfATestsOwnPrintsWithoutAWindowAndPreviews)
{
    // A sample layout's model (its format record, canvas and set), every
    // window then closed.
    BINGO* w = OpenLayout("BI10", "SAMPLE Bingo Night", "OPENBINGO1");
    ASSERT_NE(w, nullptr);
    LAYOUTDOC layout = w->MODEL();
    shell->LQUITING = true;
    shell->CLOSEALLCHILDREN();
    shell.reset();
    OSHELL = nullptr;
    QCoreApplication::processEvents();

    const CANVASBOX box{40, 300, 200, 60};
    const LAYOUTFIELDS stored{{StampSpec(box)}, {QStringLiteral(" its own text ")}};
    ASSERT_EQ(LAYOUTKINDS::OF(QLatin1Char('S')), nullptr);
    {
        const STAMPKIND stamp;
        const SCOPEDKIND inTable(FIELDKINDENTRY{stamp});
        ASSERT_TRUE(inTable.ADDED());

        // Loaded, checked and saved as a kind's object: no fault, its text
        // kept as stored, its geometry written back.
        EXPECT_TRUE(LayoutSlotProblems(stored).isEmpty());
        layout.LOAD(stored);
        ASSERT_EQ(layout.KIND(1), &stamp);
        EXPECT_EQ(layout.SLOTS.LOADPASSES(), (QList<BUILDPASS>{{{1}, false}}));
        const LAYOUTFIELDS saved = layout.SAVEFIELDS();
        EXPECT_EQ(saved.OB.value(0), stored.OB.value(0));
        EXPECT_EQ(saved.OT.value(0), stored.OT.value(0));

        // Printed by a run that has no window: two forms, each stamped with
        // its serial.
        PRINTRUNSTATE state;
        LAYOUTPRINT source(layout, state);
        ASSERT_EQ(source.HOST(), nullptr);
        PRINTINGDEVICE device;
        device.LANDSCAPE(layout.FORMAT.LANDSCAPE());
        const QString pdf = dir.filePath(QStringLiteral("stamped.pdf"));
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(pdf);
        PRINTORDER order;
        order.NCARDS = 2;
        order.NSTART = QStringLiteral("7");
        const PRINTOUTCOME outcome = RUNPRINT(source, device, order, CurrentPrintSettings());
        EXPECT_EQ(outcome.FORMS, 2) << outcome.ERROR.toStdString();
        QString error;
        const QList<PDFPAGE> pages = PdfPages(pdf, &error);
        ASSERT_FALSE(pages.isEmpty()) << error.toStdString();
        QStringList words;
        for (const PDFPAGE& p : pages)
            words << p.Text();
        EXPECT_TRUE(words.join(' ').contains(QLatin1String("STAMPED7"))) << words.join(' ').toStdString();
        EXPECT_TRUE(words.join(' ').contains(QLatin1String("STAMPED8"))) << words.join(' ').toStdString();

        // The preview's plan paints it in layer order, and its painter fills
        // its box on the canvas (y up).
        EXPECT_EQ(PaintPlan(PREVIEWMODE, FormSlots(layout)), (QList<PAINTSTEP>{{1, false}}));
        const QSize canvas(layout.NENDX, layout.NTOPY);
        const QImage shown = Draw(canvas, [&](DC& dc) {
            SelectYUpMapping(dc, canvas.height());
            PaintObject(PAINTJOB{PAINTPURPOSE::PREVIEW, dc, layout, 1, canvas});
        });
        const QRect red = BoxOf(shown, [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; });
        EXPECT_EQ(red, QRect(box.X, canvas.height() - box.TOP(), box.W, box.H));
    }
    // Out of the table: the letter is of no kind again, and the check says so.
    EXPECT_EQ(LAYOUTKINDS::OF(QLatin1Char('S')), nullptr);
    EXPECT_EQ(layout.KIND(1), nullptr);
    ASSERT_EQ(LayoutSlotProblems(stored).size(), 1);
    EXPECT_TRUE(LayoutSlotProblems(stored).at(0).WHAT.contains(QStringLiteral("none of ") + LAYOUTKINDS::LETTERLIST()));
}

} // namespace
