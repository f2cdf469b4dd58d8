// What a layout's loading reports: slots it leaves out, pictures that do
// not decode, in one message.
#include "editor/core/loadcheck.h"
#include "layout/layoutstore.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

namespace {

OBJECTSPEC Obj(char kind, const CANVASBOX& box = {10, 20, 50, 60})
{
    OBJECTSPEC s;
    s.SETGEOMETRY(box, true);
    s.SETCOLUMN(80, QLatin1Char(kind));
    return s;
}

OBJECTSPEC WithColumns(OBJECTSPEC s, int first, const QString& text)
{
    s.SETCOLUMNS(first, text.size(), text);
    return s;
}

} // namespace

TEST(LoadCheck, DescriptorsThatCannotBeBuiltAreNamedWithTheirFault)
{
    const struct {
        OBJECTSPEC spec;
        QString fault;   // a part of the reason; empty: buildable
    } cases[] = {
        {OBJECTSPEC(), ""},
        {Obj('D'), ""},
        {Obj('N'), ""},
        {Obj('R'), ""},
        {Obj('B'), ""},
        {Obj('I', {-30, -5, 1, 1}), ""},
        {WithColumns(Obj('I'), 52, "   12"), ""},
        {WithColumns(Obj('I'), 52, "  +12"), ""},
        {Obj('X'), "object kind \"X\" (column 80)"},
        {Obj(' '), "object kind \" \" (column 80)"},
        {Obj('d'), "object kind \"d\""},
        {WithColumns(Obj('D'), 52, "12a45"), "left edge \"12a45\" (columns 52-56)"},
        {WithColumns(Obj('D'), 57, "     "), "bottom edge \"     \" (columns 57-61)"},
        {WithColumns(Obj('D'), 62, " 1 2 "), "width \" 1 2 \" (columns 62-66)"},
        {WithColumns(Obj('D'), 67, "--300"), "height \"--300\" (columns 67-71)"},
        {Obj('B', {0, 0, 0, 40}), "the size 0 x 40 has no area"},
        {WithColumns(Obj('B'), 67, "  -40"), "the size 50 x -40 has no area"},
        {Obj('B', {0, 0, 10000, 10000}), ""},
        {Obj('B', {0, 0, 60000, 40}), "the card grid's size 60000 x 40 is beyond any sheet (at most 10000 x 10000)"},
        {Obj('B', {-5, -5, 300, 99999}), "the card grid's size 300 x 99999 is beyond any sheet"},
        {Obj('R', {0, 0, 60000, 40}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.TEXT().toStdString());
        const QString fault = DescriptorFault(c.spec);
        if (c.fault.isEmpty()) {
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        } else {
            EXPECT_TRUE(fault.contains(c.fault)) << fault.toStdString();
            // An object of a kind this program does not know is kept byte
            // for byte and only not drawn: the message says so.
            // So is a card grid of a damaged size.
            const bool kept = !QStringLiteral("DNRBI").contains(c.spec.KIND()) || c.fault.contains("beyond any sheet");
            EXPECT_TRUE(fault.contains(kept ? "is not shown; kept as stored" : "left out")) << fault.toStdString();
            EXPECT_EQ(fault.contains("left out"), !kept) << fault.toStdString();
        }
    }
}

TEST(LoadCheck, SlotProblemsNameTheSlotAndEachPictureThatDoesNotDecode)
{
    LAYOUTFIELDS f;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        f.OB << QString();
        f.OT << QString();
    }
    f.OB[0] = Obj('I').TEXT();
    f.OT[0] = "  broken.bmp  ";
    f.OB[1] = Obj('I').TEXT();
    f.OT[1] = "fine.bmp";
    f.OB[2] = Obj('B').TEXT();
    f.OT[2] = "huge.pcx\r\nArial";
    f.OB[6] = Obj('Q').TEXT();
    f.OT[6] = "broken.bmp";            // left out: its picture is not looked at
    f.OB[9] = WithColumns(Obj('R'), 62, "abcde").TEXT();
    f.OB[10] = Obj('D').TEXT();
    f.OT[10] = "broken.bmp";           // a text, not a picture
    QStringList asked;
    auto fault = [&](const QString& file) {
        asked << file;
        if (file == "broken.bmp")
            return QString("not a picture this program can read");
        if (file == "huge.pcx")
            return QString("PCX picture of 30000 x 30000 pixels is too large");
        return QString();
    };
    const QList<LOADPROBLEM> problems = LayoutSlotProblems(f, fault);
    EXPECT_EQ(asked, QStringList({"broken.bmp", "fine.bmp", "huge.pcx"}));
    ASSERT_EQ(problems.size(), 4);
    EXPECT_EQ(problems[0].SLOT, 1);
    EXPECT_EQ(problems[0].WHAT, "the picture \"broken.bmp\" cannot be shown: not a picture this program can read");
    EXPECT_EQ(problems[1].SLOT, 3);
    EXPECT_TRUE(problems[1].WHAT.contains("\"huge.pcx\" cannot be shown: PCX picture of 30000 x 30000"));
    EXPECT_EQ(problems[2].SLOT, 7);
    EXPECT_TRUE(problems[2].WHAT.contains("object kind \"Q\""));
    EXPECT_EQ(problems[3].SLOT, 10);
    EXPECT_TRUE(problems[3].WHAT.contains("width \"abcde\""));
    // Without a picture check only the descriptors count.
    EXPECT_EQ(LayoutSlotProblems(f).size(), 2);
    // With a rich-text check, each rich-text field whose stored text it
    // refuses is named; other kinds and empty texts are not asked about.
    f.OB[4] = Obj('R').TEXT();
    f.OT[4] = "{\\rtf1 refused";
    f.OB[5] = Obj('R').TEXT();
    f.OT[5] = "{\\rtf1 fine}";
    f.OB[7] = Obj('R').TEXT();
    QStringList read;
    auto rich = [&](const QString& text) {
        read << text;
        return text.contains("refused") ? QString("the rich text is nested too deeply") : QString();
    };
    const QList<LOADPROBLEM> withRich = LayoutSlotProblems(f, {}, rich);
    EXPECT_EQ(read, QStringList({"{\\rtf1 refused", "{\\rtf1 fine}"}));
    ASSERT_EQ(withRich.size(), 3);
    EXPECT_EQ(withRich[0].SLOT, 5);
    EXPECT_EQ(withRich[0].WHAT, "the rich text cannot be read (the rich text is nested too deeply); the field shows no "
                                "text and keeps its stored text");
    f.OB[4] = f.OB[5] = f.OB[7] = QString();
    f.OT[4] = f.OT[5] = QString();

    const QString text = LoadProblemsText("layout.dbf", "layout \"Party\" of format BI10", problems);
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "layout.dbf, layout \"Party\" of format BI10:");
    EXPECT_TRUE(lines[1].startsWith("Slot 1: the picture \"broken.bmp\""));
    EXPECT_TRUE(lines[4].startsWith("Slot 10: "));
    EXPECT_TRUE(lines[4].endsWith("."));
}

// Only an object of an unknown kind is kept without damage; the message's
// title says which it is.
TEST(LoadCheck, AnUnknownKindIsNoDamageAndTitlesItsMessage)
{
    LAYOUTFIELDS f;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        f.OB << QString();
        f.OT << QString();
    }
    f.OB[8] = Obj('X').TEXT();
    f.OB[9] = WithColumns(Obj('D'), 62, "abcde").TEXT();
    f.OB[10] = Obj('B', {0, 0, 60000, 40}).TEXT();   // kept as stored, but damaged
    const QList<LOADPROBLEM> problems = LayoutSlotProblems(f);
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].UNKNOWNKIND);
    EXPECT_FALSE(problems[1].UNKNOWNKIND);
    EXPECT_FALSE(problems[2].UNKNOWNKIND);
    EXPECT_EQ(LoadProblemsTitle(problems), "Damaged table");
    EXPECT_EQ(LoadProblemsTitle(problems.mid(0, 1)), "Object not shown");
    EXPECT_EQ(LoadProblemsTitle({problems[0], problems[0]}), "Objects not shown");
    EXPECT_EQ(LoadProblemsTitle(problems.mid(2, 1)), "Damaged table");
}

// The loading names the fields of a slot as the layout record's store does,
// and finds the slot of a field that cannot be read.
TEST(LoadCheck, TheFieldsOfASlotAreNamedByTheLayoutStore)
{
    EXPECT_EQ(SlotSpecField(1), "OB1");
    EXPECT_EQ(SlotTextField(42), "OT42");
    const struct {
        const char* field;
        int slot;
    } cases[] = {{"OT1", 1}, {"ot17", 17}, {"OB42", 42}, {"OT43", 0}, {"OT0", 0}, {"OT01", 0}, {"XTRA", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotOfField(QLatin1String(c.field)), c.slot) << c.field;
}
