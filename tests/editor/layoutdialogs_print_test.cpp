// The printer adjustments written back to formats.dbf and the paper size
// put into the printing device.
#include "fixture.h"

#include "editor/core/printsetup.h"
#include "platform/print/print.h"

namespace {

class AdjustmentsTest : public LayoutDialogsTest {};

std::vector<QString> Adjustments(const QString& path, const char* foid)
{
    for (const auto& row : ReadTable(path, {"FOID", "SDEV", "XDEV", "YDEV"}))
        if (row[0] == QLatin1String(foid))
            return {row[1], row[2], row[3]};
    return {};
}

TEST_F(AdjustmentsTest, WritesTheThreeAdjustmentsOfTheFormatOnly)
{
    StandardFormats();
    QList<QVariant> aprints(32);
    aprints[aprints::SDEV - 1] = -5;
    aprints[aprints::XDEV - 1] = 12;
    aprints[aprints::YDEV - 1] = -3;
    EXPECT_TRUE(_UPDATEADJ(aprints, QStringLiteral(" BI11 ")));
    EXPECT_EQ(Adjustments(P("formats.dbf"), "BI11"), (std::vector<QString>{"-5", "12", "-3"}));
    EXPECT_EQ(Adjustments(P("formats.dbf"), "BI10"), (std::vector<QString>{"0", "0", "0"}));

    // Later openings of any layout of the format read them back.
    EXPECT_TRUE(UpdateFormatAdjustments(QStringLiteral("BI10"), 20, -64, 64));
    FORMATS formats;
    ASSERT_TRUE(LocateFormat(formats, QStringLiteral("BI10")));
    EXPECT_EQ(formats.SDEV(), 20);
    EXPECT_EQ(formats.XDEV(), -64);
    EXPECT_EQ(formats.YDEV(), 64);
    formats.CLOSE();

    // A format that formats.dbf does not hold changes nothing.
    EXPECT_FALSE(UpdateFormatAdjustments(QStringLiteral("BI99"), 1, 1, 1));
    EXPECT_FALSE(_UPDATEADJ(QList<QVariant>(3), QStringLiteral("BI10")));
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FOID", "SDEV", "XDEV", "YDEV"}),
              (std::vector<std::vector<QString>>{{"BI10", "20", "-64", "64"}, {"BI11", "-5", "12", "-3"},
                                                 {"BI20", "0", "0", "0"}}));
}

TEST(PaperSizeTest, LegalSheetsAreTheStandardPaperOthersACustomSize)
{
    struct Case {
        double fhig, fwid;
        bool landscape;
        int paper;
        int length, width;   // custom sizes only
    } cases[] = {
        {14, 8.5, false, DMPAPER_LEGAL, 0, 0},
        {14, 8.5, true, DMPAPER_LEGAL, 0, 0},
        {11, 8.5, false, 0, 2794, 2159},
        {11, 8.5, true, 0, 2159, 2794},
        {14, 14, false, 0, 3556, 3556},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fhig) + "x" + std::to_string(c.fwid) + (c.landscape ? " landscape" : ""));
        PRINTINGDEVICE device{QString()};
        ASSERT_TRUE(device.ISPDF());
        const PAPERCHOICE sheet = SheetPaper(c.fhig, c.fwid, c.landscape);
        const int length = c.landscape ? int(c.fwid * 254) : int(c.fhig * 254);
        const int width = c.landscape ? int(c.fhig * 254) : int(c.fwid * 254);
        EXPECT_EQ(sheet.LEGAL, c.paper == DMPAPER_LEGAL);
        _SETPAPERSIZE(device, length, width);
        const DEVMODE mode = device.GETDEVMODE();
        EXPECT_EQ(mode.dmPaperSize, c.paper);
        if (c.paper == DMPAPER_LEGAL) {
            EXPECT_EQ(mode.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERSIZE);
        } else {
            EXPECT_EQ(mode.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH),
                      DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
            EXPECT_EQ(mode.dmPaperLength, c.length);
            EXPECT_EQ(mode.dmPaperWidth, c.width);
        }
    }
}

} // namespace
