// The format record read from formats.dbf, and its printer adjustments
// written back.
#include "fixture.h"
#include "support/iofaults.h"
#include "support/seams.h"

#include "platform/sys/error.h"
#include "tables/formatrecord.h"
#include "tables/lookups.h"

#include <QCryptographicHash>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so the byte comparisons
// below also fail if either file is missing.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A format whose every field holds a value of its own.
Row FullFormat(const QString& foid)
{
    // Every field gets a value no other field holds, so a field read into the wrong member shows
    // up as a wrong number; the loop gives X3UP 3.125 and Y3UP 3.5, for example.
    Row r{{"FOID", foid}, {"FODE", "Three up on letter"}, {"FORI", "L"}, {"FSID", "S"},
          {"FHIG", 8.5},  {"FWID", 11.0},                 {"SUBH", 2.75}, {"SUBW", 3.5},
          {"NSUB", 3},    {"SCAL", 1.25},                 {"XDEV", -12},  {"YDEV", 7},
          {"SDEV", 105},  {"SHIG", 264},                  {"SWID", 336}};
    // Adds the twenty origin fields, X1UP to Y10UP, as ten pairs.
    for (int n = 1; n <= 10; ++n) {
        r.append({QStringLiteral("X%1UP").arg(n), n + 0.125});
        r.append({QStringLiteral("Y%1UP").arg(n), n + 0.5});
    }
    return r;
}

class FormatRecordTest : public TablesTest {
protected:
    // Locates and reads one format, then closes the table before returning so no open table is
    // kept between reads.
    FORMATRECORD read(const QString& foid, QStringList* problems)
    {
        FORMATS formats(std::nullopt, true, true);
        EXPECT_TRUE(LocateFormat(formats, foid));
        QString unread;
        const std::optional<FORMATRECORD> read = ReadFormatRecord(formats, problems, &unread);
        EXPECT_TRUE(read.has_value()) << unread.toStdString();
        // On a failed read the default record is returned, so the test's later checks still run
        // and report against an unread record instead of stopping.
        const FORMATRECORD r = read.value_or(FORMATRECORD{});
        formats.CLOSE();
        return r;
    }
};

TEST_F(FormatRecordTest, EveryFieldLandsInItsMember)
{
    // Two records, so locating BI30 has to move past the first record.
    create("formats.dbf", FormatsStructure(), {FullFormat("BI10"), FullFormat("BI30")});
    QStringList problems;
    const FORMATRECORD r = read("BI30", &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    // Each case pairs a field's name with the member it should land in; field XnUP goes to
    // ORIGINS[n-1].X, so X10UP reads into ORIGINS[9].
    const struct {
        const char* field;
        double got;
        double want;
    } cases[] = {
        {"X1UP", r.ORIGINS[0].X, 1.125},  {"Y1UP", r.ORIGINS[0].Y, 1.5},   {"X2UP", r.ORIGINS[1].X, 2.125},
        {"Y7UP", r.ORIGINS[6].Y, 7.5},    {"X10UP", r.ORIGINS[9].X, 10.125}, {"Y10UP", r.ORIGINS[9].Y, 10.5},
        {"FHIG", r.FHIG, 8.5},            {"FWID", r.FWID, 11.0},           {"SUBH", r.SUBH, 2.75},
        {"SUBW", r.SUBW, 3.5},            {"NSUB", double(r.NSUB), 3},      {"XDEV", double(r.XDEV), -12},
        {"YDEV", double(r.YDEV), 7},      {"SDEV", double(r.SDEV), 105},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.field;
    EXPECT_EQ(r.FORI, "L");
    EXPECT_TRUE(r.LANDSCAPE());
    // FODE keeps the field's padding: the 18 characters of the description plus 22 spaces make 40,
    // while DESCRIPTION() gives the text without that padding.
    EXPECT_EQ(r.FODE, "Three up on letter" + QString(22, ' ')) << "the description as stored";
    EXPECT_EQ(r.DESCRIPTION(), "Three up on letter");
    EXPECT_TRUE(r.SHEETFAULT().isEmpty());
    // The fields in the order the record lists them.
    EXPECT_EQ(FormatRecordFields().size(), 30);
    // X10UP and Y10UP at indexes 18 and 19 put the twenty origin fields first, at 0 to 19; FORI
    // and FHIG follow, and FODE is the last of the 30.
    EXPECT_EQ(FormatRecordFields().mid(18, 4), (QStringList{"X10UP", "Y10UP", "FORI", "FHIG"}));
    EXPECT_EQ(FormatRecordFields().last(), "FODE");
}

// Only an L counts as landscape, in either case and with spaces around it; P, blank or any other
// letter reads as portrait.
TEST(FormatRecord, OrientationAndSheet)
{
    const struct {
        const char* fori;
        bool landscape;
    } orientations[] = {{"L", true}, {"l", true}, {" L ", true}, {"P", false}, {"", false}, {"X", false}};
    for (const auto& c : orientations) {
        FORMATRECORD r;
        r.FORI = QString::fromLatin1(c.fori);
        EXPECT_EQ(r.LANDSCAPE(), c.landscape) << '"' << c.fori << '"';
    }
    // A default record has no sheet size, so SHEETFAULT reports a fault until both FWID and FHIG
    // are set.
    FORMATRECORD r;
    EXPECT_EQ(r.SUBW, 0.0) << "an unread record paints no card";
    EXPECT_FALSE(r.SHEETFAULT().isEmpty()) << "nor prints";
    r.FWID = 8.5;
    r.FHIG = 11;
    EXPECT_TRUE(r.SHEETFAULT().isEmpty());
}

TEST_F(FormatRecordTest, ADamagedRecordSaysWhatItCouldNotRead)
{
    // SUBW and X3UP missing, FHIG and NSUB stored as text, FWID as blank text.
    DBSTRUCTURE s = FormatsStructure();
    // Drops two fields from the structure, so the table lacks them entirely.
    s.removeIf([](const DBSTRUCTROW& f) { return f.NAME == "SUBW" || f.NAME == "X3UP"; });
    for (DBSTRUCTROW& f : s) {
        // The three fields become character fields, and DEC is set to 0 because a character field
        // carries no decimals.
        if (f.NAME == "FHIG" || f.NAME == "NSUB" || f.NAME == "FWID") {
            f.TYPE = QLatin1Char('C');
            f.DEC = 0;
        }
    }
    Row row = FullFormat("BI30");
    row.removeIf([](const QPair<QString, QVariant>& f) {
        return f.first == "SUBW" || f.first == "X3UP" || f.first == "FHIG" || f.first == "NSUB" || f.first == "FWID";
    });
    // Text that is not a number, text that is not a whole number, and blank text.
    row << QPair<QString, QVariant>{"FHIG", "8.5in"} << QPair<QString, QVariant>{"NSUB", "tw"}
        << QPair<QString, QVariant>{"FWID", ""};
    create("formats.dbf", s, {row});

    QStringList problems;
    const FORMATRECORD r = read("BI30", &problems);
    // Missing fields come first in one line, in the record's field order (X3UP before SUBW), then
    // one line for each unreadable value; the blank FWID reads as 0 without a problem line, and
    // the quoted FHIG text keeps the field's trailing padding.
    EXPECT_EQ(problems, (QStringList{"the table has no fields X3UP, SUBW: they read as 0 or blank",
                                     "FHIG holds \"8.5in \", which is no number: it reads as 0",
                                     "NSUB holds \"tw\", which is no whole number: it reads as 0"}));
    EXPECT_EQ(r.SUBW, 0.0);
    EXPECT_EQ(r.ORIGINS[2].X, 0.0);
    EXPECT_EQ(r.FHIG, 0.0);
    EXPECT_EQ(r.FWID, 0.0);
    EXPECT_EQ(r.NSUB, 0);
    EXPECT_FALSE(r.SHEETFAULT().isEmpty());
    // What could be read is read.
    EXPECT_EQ(r.ORIGINS[2].Y, 3.5);
    EXPECT_EQ(r.SUBH, 2.75);
    EXPECT_EQ(r.XDEV, -12);

    // A table of three fields: the missing ones named in one line, in the
    // record's order; the reading is the same without a problems list.
    create("formats.dbf", {{"FOID", QLatin1Char('C'), 4, 0}, {"FODE", QLatin1Char('C'), 40, 0}, {"SDEV", QLatin1Char('N'), 4, 0}},
           {{{"FOID", "BI30"}, {"SDEV", 5}}});
    problems.clear();
    const FORMATRECORD few = read("BI30", &problems);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("the table has no fields X1UP, Y1UP, X2UP")) << problems[0].toStdString();
    EXPECT_EQ(few.SDEV, 5);
    // Passing no problems list must not change what is read.
    EXPECT_EQ(read("BI30", nullptr), few);
}

// The adjustments go out as the table engine's own FIELDPUT and COMMIT of
// SDEV, XDEV and YDEV write them: byte for byte the same file.
TEST_F(FormatRecordTest, TheAdjustmentsAreWrittenAsTheEngineWritesThem)
{
    const struct {
        int sdev, xdev, ydev;
    } cases[] = {{-5, 12, -3}, {105, -12, 7}, {0, 0, 0}, {9999, -999, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sdev << " " << c.xdev << " " << c.ydev);
        create("engine/formats.dbf", FormatsStructure(), {FullFormat("BI10"), FullFormat("BI30"), FullFormat("BI31")});
        create("formats.dbf", FormatsStructure(), {FullFormat("BI10"), FullFormat("BI30"), FullFormat("BI31")});
        {
            // The engine writes the reference copy through its own FIELDPUT and COMMIT of the same
            // three fields.
            DBSERVER engine(root + "engine/formats.dbf", true, false);
            ASSERT_TRUE(LocateFormat(engine, "BI30"));
            ASSERT_TRUE(engine.FIELDPUT("SDEV", c.sdev));
            ASSERT_TRUE(engine.FIELDPUT("XDEV", c.xdev));
            ASSERT_TRUE(engine.FIELDPUT("YDEV", c.ydev));
            ASSERT_TRUE(engine.COMMIT());
            engine.CLOSE();
        }
        FORMATRECORD r;
        r.SDEV = c.sdev;
        r.XDEV = c.xdev;
        r.YDEV = c.ydev;
        // SUBW is set so that the byte comparison would catch any other field being written.
        r.SUBW = 99;                     // nothing but the adjustments is written
        QString error;
        // The padded " BI30 " still has to find the record stored as BI30.
        ASSERT_TRUE(r.SAVEADJUSTMENTS(QStringLiteral(" BI30 "), &error)) << error.toStdString();
        EXPECT_EQ(FileBytes(root + "formats.dbf"), FileBytes(root + "engine/formats.dbf"));
        EXPECT_EQ(read("BI30", nullptr).SDEV, c.sdev);
    }
}

TEST_F(FormatRecordTest, AFailedAdjustmentWriteLeavesTheFileAsItWas)
{
    create("formats.dbf", FormatsStructure(), {FullFormat("BI10"), FullFormat("BI30")});
    const QByteArray before = FileBytes(root + "formats.dbf");
    const struct {
        const char* what;
        const char* foid;
        int sdev, xdev, ydev;
        const char* says;
    } cases[] = {
        // SDEV fits and comes first: it is not written either.
        {"an across offset too wide for its field", "BI30", 5, 12345, 0, "XDEV"},
        {"an up offset too wide for its field", "BI30", 5, 6, -10000, "YDEV"},
        {"a format the table does not hold", "BI99", 5, 6, 7, "holds no format \"BI99\""},
    };
    for (const auto& c : cases) {
        FORMATRECORD r;
        r.SDEV = c.sdev;
        r.XDEV = c.xdev;
        r.YDEV = c.ydev;
        QString error;
        EXPECT_FALSE(r.SAVEADJUSTMENTS(QString::fromLatin1(c.foid), &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(FileBytes(root + "formats.dbf"), before) << c.what;
    }
    // A write that fails on the disk (as when it is full) is told in the
    // adjustments' own warning naming the cause, never by the error box in
    // the middle of the write; the record keeps its bytes.
    {
        int boxes = 0;
        // Counts any error box; with the save reporting its own failure, none should appear.
        TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO&) {
            ++boxes;
            return ErrorChoice::Ignore;
        };
        FORMATRECORD r;
        r.SDEV = 5;
        warnings.clear();
        {
            // While this object is in scope, writes fail, and the cause reaches the warning as
            // "File too large".
            const iofaults::DiskFull full(64);
            EXPECT_FALSE(r.SAVEADJUSTMENTS(QStringLiteral("BI30")));
        }
        EXPECT_EQ(boxes, 0);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith("Printer adjustments not saved|")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains("File too large")) << warnings[0].toStdString();
        EXPECT_EQ(FileBytes(root + "formats.dbf"), before);
        // Restores the default interface, because the counting lambda refers to `boxes`, which
        // ends with this block.
        TESTSEAMS::DEFAULT(ErrorUi());
    }
    // Without formats.dbf at all: false, and no table is made.
    QFile::remove(root + "formats.dbf");
    FORMATRECORD r;
    QString error;
    // With formats.dbf removed, the save fails, reports a message and creates no new table.
    EXPECT_FALSE(r.SAVEADJUSTMENTS(QStringLiteral("BI30"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(root + "formats.dbf"));
}

} // namespace
