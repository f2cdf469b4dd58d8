// The delivered SAMPLE layouts: each is a whole bingo form of its format
// (a title, as many card grids as the format's cards, a serial number),
// every object on the format's canvas and read back by the layout window's
// own descriptor rules; unsound sources are refused with the reason.
#include "layouts.h"
#include "sources.h"
#include "structures.h"

#include "layout/layoutstore.h"
#include "layout/descriptor.h"
#include "editor/core/opening.h"
#include "platform/rich/rtf.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// CVD_SOURCE_DIR is a build-time string macro; literal concatenation appends the data folder.
const QString kSources = QStringLiteral(CVD_SOURCE_DIR "/data");

QString readSource(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty string, so a missing source shows up as a reader error
    // rather than failing here.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QVariant field(const QList<QVariant>& rec, const char* name)
{
    // QList::value returns an empty QVariant when the index is out of range, so an unknown field
    // name reads as empty instead of crashing.
    return rec.value(mkdata::fieldIndex(LayoutsStructure(), QLatin1String(name)));
}

} // namespace

TEST(SampleLayouts, EachIsAWholeFormOfItsFormat)
{
    QString error;
    // The formats give each layout its canvas size. They are looked up below by FOID.
    const auto formats = mkdata::readFormats(readSource(kSources + QStringLiteral("/formats.csv")), &error);
    ASSERT_TRUE(formats) << error.toStdString();
    const QDir dir(kSources + QStringLiteral("/layouts"));
    // Sorted by name, so the families collected below come in file-name order; that order is
    // compared with BI1..BI5 at the end.
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QStringList families;
    int backgrounds = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto rec = mkdata::readLayout(readSource(dir.filePath(file)), file, &error);
        ASSERT_TRUE(rec) << error.toStdString();
        const QString foid = field(*rec, "FOID").toString();
        // The first three characters name the family, one sample per family.
        families << foid.left(3);
        EXPECT_EQ(field(*rec, "XSIZ").toDouble(), -1);
        EXPECT_EQ(field(*rec, "XTRA").toString(), QStringLiteral("Numbers (default)"));
        EXPECT_TRUE(field(*rec, "LODE").toString().startsWith(QLatin1String("SAMPLE ")));

        // A linear search where the last match wins; -1 means the layout's format is missing from
        // formats.csv.
        int row = -1;
        for (int r = 0; r < formats->records.size(); ++r)
            if (formats->records[r][mkdata::fieldIndex(formats->structure, QStringLiteral("FOID"))].toString() == foid)
                row = r;
        ASSERT_GE(row, 0) << foid.toStdString();
        // SWID and SHIG bound every object's box. For BI10 they are 612 and 792, which is 8.5 and
        // 11 inches at 72 per inch.
        const int swid = formats->records[row][mkdata::fieldIndex(formats->structure, QStringLiteral("SWID"))].toInt();
        const int shig = formats->records[row][mkdata::fieldIndex(formats->structure, QStringLiteral("SHIG"))].toInt();

        QMap<QChar, int> kinds;
        // Reads every slot's fields through the lambda, by field name. The OB and OT lists are
        // indexed from slot 1 at position 0.
        const LAYOUTFIELDS stored = ReadSlotFields(
            [&rec](const QString& f) { return rec->value(mkdata::fieldIndex(LayoutsStructure(), f)); });
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            const QString ob = stored.OB.at(n - 1);
            const QString ot = stored.OT.at(n - 1);
            // An empty OB marks an unused slot.
            if (ob.isEmpty())
                continue;
            // The spec is checked for its exact length before OBJECTSPEC parses it.
            ASSERT_EQ(ob.size(), OBJECTSPEC::LENGTH) << n;
            const OBJECTSPEC spec(ob);
            kinds[spec.KIND()]++;
            const CANVASBOX box = spec.GEOMETRY();
            EXPECT_GE(box.X, 0);
            EXPECT_GE(box.Y, 0);
            // The box must fit the canvas: RIGHT within the width and TOP within the height.
            EXPECT_LE(box.RIGHT(), swid) << n;
            EXPECT_LE(box.TOP(), shig) << n;
            switch (spec.KIND().unicode()) {
            case 'B':
                // As the layout window writes a card grid: the font columns of
                // a new grid, the free-space picture and an empty header font
                // (the headers show in the set's header specs).
                EXPECT_EQ(spec.STYLE(), NewBoardFontSpec());
                EXPECT_EQ(ot, QStringLiteral("freespot.bmp\r\n"));
                break;
            case 'N':
                EXPECT_FALSE(NumberIsRandom(spec));
                EXPECT_EQ(NumberRotation(spec), QLatin1Char('C'));
                // The font name starts at offset 10 of the font spec.
                EXPECT_EQ(FieldFontSpec(spec).mid(10, 5), QStringLiteral("Arial"));
                break;
            case 'R': {
                QTextDocument doc;
                ASSERT_TRUE(RtfToDocument(ot, &doc).ok) << ot.toStdString();
                EXPECT_FALSE(doc.toPlainText().trimmed().isEmpty());
                // A backslash in the plain text would mean RTF control words ended up as text.
                EXPECT_FALSE(doc.toPlainText().contains(QLatin1Char('\\')));
                // Written as the program's own writer writes it: a sample
                // saved again under another name keeps its text as it is.
                EXPECT_EQ(DocumentToRtfText(&doc), ot);
                break;
            }
            case 'I':
                EXPECT_TRUE(IsBackgroundImage(spec));
                EXPECT_EQ(ot, QStringLiteral("assets\\backdrop.bmp"));
                // Counted over all samples; exactly one sample may carry the background.
                ++backgrounds;
                break;
            default:
                ADD_FAILURE() << "kind " << spec.KIND().toLatin1();
            }
        }
        // A family with no positive card-grid limit still needs one card grid.
        const int cards = FamilyCardGridLimit(foid) > 0 ? FamilyCardGridLimit(foid) : 1;
        EXPECT_EQ(kinds.value(QLatin1Char('B')), cards);
        EXPECT_EQ(kinds.value(QLatin1Char('N')), 1);
        EXPECT_GE(kinds.value(QLatin1Char('R')), 1);
    }
    EXPECT_EQ(families, QStringList({"BI1", "BI2", "BI3", "BI4", "BI5"}));
    EXPECT_EQ(backgrounds, 1);
}

TEST(SampleLayouts, UnsoundSourcesAreRefused)
{
    const QString head = QStringLiteral("name = SAMPLE X\nformat = BI10\nset = Numbers (default)\nsaved = 20261201 09:00:00\n");
    struct Case {
        QString text;
        const char* why;
    } cases[] = {
        {head, "no objects"},
        {head + QStringLiteral("card = 1 2 3; freespot.bmp\n"), "line 5"},
        {head + QStringLiteral("card = 1 2 300 300; Arial; 10; bold; 0 0 0; freespot.bmp\n"), "line 5"},
        {head + QStringLiteral("card = 1 2 300 300;\n"), "line 5"},
        {head + QStringLiteral("text = 1 2 300 30; Arial; 10; bold; 0 0 0; X; Hello\n"), "alignment"},
        {head + QStringLiteral("shape = 1 2 300 30\n"), "unknown key"},
        {head + QStringLiteral("background = 0 0 100 100\n"), "line 5"},
        {QStringLiteral("format = BI10\nset = S\nsaved = 20261201 09:00:00\nbackground = 0 0 9 9; a.bmp\n"), "name"},
        {QString(head).replace(QStringLiteral("09:00:00"), QStringLiteral("9 am")) + QStringLiteral("background = 0 0 9 9; a.bmp\n"),
         "saved"},
    };
    // Each case must be refused, its error must contain the case's reason, and it must begin with
    // the path passed in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString error;
        EXPECT_FALSE(mkdata::readLayout(c.text, QStringLiteral("layouts/x.txt"), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String("layouts/x.txt: "))) << error.toStdString();
    }
    // Forty-three object lines; the error must name 42.
    QString many = head;
    for (int i = 0; i < 43; ++i)
        many += QStringLiteral("background = 0 0 9 9; a.bmp\n");
    QString error;
    EXPECT_FALSE(mkdata::readLayout(many, QStringLiteral("layouts/x.txt"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("42"))) << error.toStdString();
}
