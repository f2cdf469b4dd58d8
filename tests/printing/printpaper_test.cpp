// The paper a run asks for with "Set printer paper size parameters" on: a
// sheet of 8.5 x 14 inches, upright or turned, is the standard Legal paper;
// any other sheet is a custom size of its own. Read back from the device and
// from the page size of the PDF the run writes.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printrun.h"
#include "support/scripted.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

class PrintPaperTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

QString pdfinfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

}  // namespace

TEST_F(PrintPaperTest, ALegalSheetAsksForLegalPaper)
{
    struct Case {
        const char* name;
        const char* fori;
        double fwid, fhig;
        int paperSize;                   // dmPaperSize the device reads back
        const char* pageSize;            // pdfinfo's page size, in points
    } cases[] = {
        {"8.5 x 14 upright", "P", 8.5, 14, DMPAPER_LEGAL, "612 x 1008 pts (legal)"},
        {"14 x 8.5 turned", "L", 14, 8.5, DMPAPER_LEGAL, "1008 x 612 pts"},
        {"8.5 x 11 is custom", "P", 8.5, 11, 0, "612 x 792 pts"},
        {"14 x 14 is custom", "P", 14, 14, 0, "1008 x 1008 pts"},
        {"8.5 x 13 is custom", "P", 8.5, 13, 0, "612 x 936 pts"},
    };
    const bool havePdfinfo = !pdfinfo(QStringLiteral("/dev/null")).isNull();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(4);
        TESTLAYOUT layout;
        layout.format.FORI = QString::fromLatin1(c.fori);
        layout.format.FWID = c.fwid;
        layout.format.FHIG = c.fhig;
        layout.AddGrid(1, QRect(0, 0, 90, 100));
        const QString pdf = P(QStringLiteral("paper.pdf"));
        auto dev = PRINTINGDEVICE::PDF(pdf);
        dev->LANDSCAPE(layout.format.LANDSCAPE());
        PRINTORDER order;
        order.NCARDS = 1;
        PRINTSETTINGS settings;
        settings.LPSETSIZ = true;
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, settings);
        EXPECT_EQ(out.FORMS, 1);
        const DEVMODE mode = dev->GETDEVMODE();
        EXPECT_EQ(mode.dmPaperSize, c.paperSize);
        EXPECT_TRUE(mode.dmFields & DM_PAPERSIZE);
        if (c.paperSize == DMPAPER_LEGAL) {
            EXPECT_FALSE(mode.dmFields & DM_PAPERLENGTH) << "length and width are not written for Legal";
        } else {
            EXPECT_TRUE((mode.dmFields & DM_PAPERLENGTH) && (mode.dmFields & DM_PAPERWIDTH));
        }
        EXPECT_EQ(dev->LANDSCAPE(), layout.format.LANDSCAPE());
        if (havePdfinfo) {
            const QString info = pdfinfo(pdf);
            EXPECT_TRUE(info.contains(QString::fromLatin1(c.pageSize)))
                << info.toStdString();
        }
        DBCLOSEALL();
    }
}
