// The layout model read without a window: the slots' kinds and typed parts,
// the picture files the objects take, the rich texts, the set in use, and
// the save's record.
#include "support/datafolder.h"
#include "support/objectspec.h"
#include "support/pictures.h"

#include "layout/descriptor.h"
#include "layout/layoutdoc.h"
#include "platform/rich/rich.h"

#include "support/kinds.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

const QString kRtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\qr\\f0\\fs28 Card No.\\par\r\n}\r\n");

class LayoutDocTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(P(QStringLiteral("assets"))));
        for (const char* name : {"assets/logo.bmp", "assets/freespot.bmp"})
            WritePicture(P(QString::fromLatin1(name)), 4, 4, [](int, int) { return 0xff0000u; });
    }
    LAYOUTFIELDS Fields() const
    {
        const QString font = QStringLiteral("10-1370000Arial");
        LAYOUTFIELDS f;
        f.OB = QStringList{Spec(QStringLiteral(".RTF"), 20, 400, 200, 60, QStringLiteral("R0000000"), QLatin1Char('R'), true),
                           Spec(QString(), 250, 300, 80, 80, QStringLiteral("OB   090"), QLatin1Char('I')),
                           Spec(QString(), 10, 10, 50, 50, QStringLiteral("UB      "), QLatin1Char('I')),
                           Spec(font, 350, 100, 40, 150, QStringLiteral("LRD00000"), QLatin1Char('D')),
                           QString(),
                           Spec(font, 30, 30, 120, 30, QStringLiteral("RCAS0000"), QLatin1Char('N')),
                           Spec(QStringLiteral("!  7270000Times New Roman"), 40, 80, 277, 300, QStringLiteral("V0000000"),
                                QLatin1Char('B')),
                           Spec(QString(), 1, 2, 3, 4, QString(), QLatin1Char('Q'))};
        f.OT = QStringList{kRtf, QStringLiteral("  logo.bmp  "), QStringLiteral("gone.bmp"), QStringLiteral(" Turned\r\ntext "),
                           QStringLiteral("left over"), QStringLiteral("ignored"),
                           QStringLiteral("C:\\elsewhere\\freespot.bmp\r\n!  7270000Times New Roman"),
                           QStringLiteral("other")};
        return f;
    }
};

} // namespace

TEST_F(LayoutDocTest, LoadingGivesEachSlotItsKindAndTypedParts)
{
    LAYOUTDOC m;
    m.LOAD(Fields());
    // Each object's kind from the table; none for a free slot, a letter of
    // no kind (slot 8) and no slot.
    const char kinds[] = "RIID NB ";
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(m.KIND(n), kinds[n - 1] == ' ' ? nullptr : LAYOUTKINDS::OF(QLatin1Char(kinds[n - 1]))) << n;
    EXPECT_NE(m.KIND(1), nullptr);
    EXPECT_EQ(m.SPEC(8).ISBLANK(), false);
    EXPECT_EQ(m.KIND(9), nullptr);
    EXPECT_EQ(m.KIND(0), nullptr);
    EXPECT_EQ(m.BOX(1), (CANVASBOX{20, 400, 200, 60}));

    // The rich text: the stored text byte for byte, in the field's alignment.
    ASSERT_NE(m.RICH(1), nullptr);
    EXPECT_EQ(m.RICH(1)->VALUE(), kRtf);
    EXPECT_EQ(m.RICH(1)->TEXTVALUE(), QStringLiteral("Card No."));
    EXPECT_EQ(m.SLOTTEXT(1), kRtf);
    EXPECT_EQ(m.RICH(2), nullptr);
    EXPECT_FALSE(m.BACKGROUND(1).has_value());
    m.SLOTS.AT(1).SPEC.SETCOLUMNS(43, 9, QStringLiteral("255  0 10"));
    EXPECT_EQ(m.BACKGROUND(1), (RGBVALUE{255, 0, 10}));

    // Pictures: the file found for the name, else the name; rotation, fit, layer.
    EXPECT_TRUE(m.PICTUREFILE(2).endsWith(QLatin1String("logo.bmp")));
    EXPECT_NE(m.PICTUREFILE(2), QStringLiteral("  logo.bmp  "));
    EXPECT_EQ(m.PICTUREFILE(3), QStringLiteral("gone.bmp"));
    EXPECT_EQ(m.ROTATION(2), 90);
    EXPECT_TRUE(m.IMAGEFIT(2));
    EXPECT_EQ(m.IMAGELAYER(2), QLatin1Char('O'));
    EXPECT_EQ(m.IMAGELAYER(3), QLatin1Char('U'));
    EXPECT_FALSE(m.ISFRAME(2));
    EXPECT_TRUE(m.PICTUREFILE(4).isEmpty());

    // The rotatable text keeps its lines as stored; the number field shows
    // no text and keeps the one its record held.
    EXPECT_EQ(m.SLOTTEXT(4), QStringLiteral(" Turned\r\ntext "));
    EXPECT_EQ(TrimBlanks(m.FONT(4)), QStringLiteral("10-1370000Arial"));
    EXPECT_EQ(m.ALIGNMENT(4), QLatin1Char('L'));
    EXPECT_EQ(m.ALIGNMENT(6), QLatin1Char('R'));
    EXPECT_EQ(NumberRotation(m.SPEC(6)), QLatin1Char('C'));
    EXPECT_EQ(m.SLOTTEXT(6), QStringLiteral("ignored"));

    // The card grid: a free-space picture found elsewhere goes by its bare
    // name; the header font is what the slot text names.
    EXPECT_EQ(m.FREEPICTURE(7), QStringLiteral("freespot.bmp"));
    EXPECT_EQ(m.HEADERFONT(7), QStringLiteral("!  7270000Times New Roman"));
    EXPECT_EQ(m.SLOTTEXT(7), QStringLiteral("freespot.bmp\r\n"));
}

TEST_F(LayoutDocTest, TheSaveCompressesAndWritesEachObjectFromTheModelAlone)
{
    LAYOUTDOC m;
    const LAYOUTFIELDS in = Fields();
    m.LOAD(in);
    const LAYOUTFIELDS out = m.SAVEFIELDS();
    ASSERT_EQ(out.OB.size(), LAYOUTSLOTS::COUNT);
    ASSERT_EQ(out.OT.size(), LAYOUTSLOTS::COUNT);
    // The free slot 5 goes to the end; every object is written in the
    // save's form though no window ever showed it: the descriptor with its
    // geometry blank-padded, the slot text as SLOTTEXT gives it.
    QStringList ob = in.OB;
    ob.removeAt(4);
    for (int n = 0; n < 6; ++n) {
        OBJECTSPEC padded(ob.at(n));
        padded.SETGEOMETRY(padded.GEOMETRY(), false);
        EXPECT_EQ(out.OB.at(n), padded.TEXT()) << n;
        EXPECT_EQ(out.OT.at(n), m.SLOTTEXT(n + 1)) << n;
    }
    EXPECT_EQ(out.OT.at(0), kRtf);
    // The picture is the one its stored name gives: the name as stored.
    EXPECT_EQ(out.OT.at(1), QStringLiteral("  logo.bmp  "));
    EXPECT_EQ(out.OT.at(2), QStringLiteral("gone.bmp"));                            // none found: the name
    EXPECT_EQ(out.OT.at(3), QStringLiteral(" Turned\r\ntext "));
    EXPECT_EQ(out.OT.at(4), QStringLiteral("ignored"));   // the number field's, as its record held it
    EXPECT_EQ(out.OT.at(5), QStringLiteral("freespot.bmp\r\n"));
    // An object of an unknown kind is written as held.
    EXPECT_EQ(out.OB.at(6), OBJECTSPEC(ob.at(6)).TEXT());
    EXPECT_EQ(out.OT.at(6), QStringLiteral("other"));
    EXPECT_TRUE(OBJECTSPEC(out.OB.at(7)).ISBLANK());
    // An edited rich text saves as it is now.
    m.RICH(1)->SETALIGNMENT(PFA_LEFT);
    EXPECT_NE(m.SAVEFIELDS().OT.at(0), kRtf);
    EXPECT_EQ(m.SAVEFIELDS().OT.at(0), m.RICH(1)->VALUE());
}

// A picture taken since the layout was read (a full path, as a file dialog
// gives it) is written by its name from the data folder, so that a copy of
// the folder shows its own picture; a picture outside the folder by its full
// path; the card grid's free-space picture likewise.
TEST_F(LayoutDocTest, APictureTakenSinceIsWrittenByItsNameFromTheDataFolder)
{
    WritePicture(P(QStringLiteral("assets/Other.bmp")), 4, 4, [](int, int) { return 0x0000ffu; });
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString lion = elsewhere.filePath(QStringLiteral("lion.bmp"));
    WritePicture(lion, 4, 4, [](int, int) { return 0x00ff00u; });
    LAYOUTDOC m;
    m.LOAD(Fields());
    const struct { QString file; QString saved; } pictures[] = {
        {P(QStringLiteral("assets/Other.bmp")), QStringLiteral("assets\\Other.bmp")},
        {P(QStringLiteral("assets\\other.bmp")), QStringLiteral("assets\\Other.bmp")},
        {lion, lion},
        // The file the stored name gives: the stored name, byte for byte.
        {P(QStringLiteral("assets/logo.bmp")), QStringLiteral("  logo.bmp  ")},
    };
    for (const auto& c : pictures) {
        m.SLOTS.AT(2).FILE = c.file;
        EXPECT_EQ(m.SLOTTEXT(2), c.saved) << c.file.toStdString();
        EXPECT_EQ(m.SAVEFIELDS().OT.at(1), c.saved) << c.file.toStdString();
    }
    // A grid added in this folder had its full path, mixed separators.
    LAYOUTDOC grid;
    grid.LOAD(Fields());
    grid.SLOTS.AT(7).FILE = P(QStringLiteral("assets")) + QStringLiteral("\\freespot.bmp");
    EXPECT_EQ(grid.SLOTTEXT(7), QStringLiteral("assets\\freespot.bmp\r\n"));
}

TEST_F(LayoutDocTest, TheSetInUseIsTheModels)
{
    LAYOUTDOC m;
    EXPECT_EQ(m.CSETN, QStringLiteral("Numbers (default)"));
    EXPECT_EQ(m.AHEAD().size(), 5);
    SETITEM item;
    item.TEXT = QStringLiteral("7");
    item.COLUMN = 2;
    m.COLUMNS[1] = {item};
    EXPECT_EQ(m.ACOL(2), QList<SETITEM>{item});
    EXPECT_TRUE(m.ACOL(0).isEmpty());
    EXPECT_TRUE(m.ACOL(6).isEmpty());
    EXPECT_FALSE(m.LGROUPSET());
    EXPECT_EQ(m.FORMAT, FORMATRECORD());
}
