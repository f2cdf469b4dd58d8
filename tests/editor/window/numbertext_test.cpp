// A number field shows no text and a save does not write its slot's OT
// field: the record keeps what it holds there, in layout.dbf and layout.dbt
// alike. A number field that took the slot of a rich-text field deleted
// since leaves that field's rich text in the record; a record appended by a
// save under a new name holds none.
#include "fixture.h"

#include "support/layoutsession.h"

#include <QFile>

namespace {

// The raw bytes of a field of the first record of a dBASE table, as they
// stand on the disk (for a memo field: its block number); empty when the
// file or the field is not found.
QByteArray FieldBytesOnDisk(const QString& file, const char* field)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    if (b.size() < 32)
        return {};
    const int header = quint8(b[8]) | quint8(b[9]) << 8;
    int offset = 1;   // the deletion mark
    for (int at = 32; at + 32 <= header && b[at] != '\r'; at += 32) {
        const QByteArray name = b.mid(at, 11).split('\0').first();
        const int length = quint8(b[at + 16]);
        if (name == field)
            return b.mid(header + offset, length);
        offset += length;
    }
    return {};
}

const QString kOldRich = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Old \\b rich\\b0  text\\par\r\n}");

TEST_F(BingoTest, ANumberFieldThatTookTheSlotOfARichTextFieldLeavesItsRichTextInTheRecord)
{
    const QStringList specs = FiveKindSpecs();
    // Slot 1 the rich-text field, slot 2 the number field with a text of
    // its own in the record.
    StoreLayout("BI50", "Friday", {specs.at(0), specs.at(3)}, {kOldRich, QStringLiteral("the number's own")});
    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    w->SETRECT(w->CONTROLOF(1));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("DELETEOBJECT")));
    ASSERT_EQ(w->SLOTS().AT(1).SPEC.KIND(), QLatin1Char('N')) << "the number field moved up";
    w->MARKCHANGED();

    SaveAs("Friday");
    ASSERT_TRUE(w->SAVE());
    QStringList ob = Stored("BI50", "Friday", &LAYOUTFIELDS::OB);
    QStringList ot = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    ASSERT_EQ(ob.size(), 42);
    EXPECT_EQ(OBJECTSPEC(ob.at(0)).KIND(), QLatin1Char('N'));
    EXPECT_EQ(ot.at(0).toUtf8(), kOldRich.toUtf8()) << "OT1 kept what the record held";
    EXPECT_TRUE(OBJECTSPEC(ob.at(1)).ISBLANK());
    EXPECT_EQ(ot.at(1), QString()) << "the slot it left is cleared";

    // Under a new name the save appends a record: its OT1 stays as a new
    // record holds it, empty.
    SaveAs("Friday copy");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(LayoutCount(), 2);
    ob = Stored("BI50", "Friday copy", &LAYOUTFIELDS::OB);
    ot = Stored("BI50", "Friday copy", &LAYOUTFIELDS::OT);
    ASSERT_EQ(ob.size(), 42);
    EXPECT_EQ(OBJECTSPEC(ob.at(0)).KIND(), QLatin1Char('N'));
    EXPECT_EQ(ot.at(0), QString());
}

// A layout saved without a change: every slot field reads back as stored,
// and the number field's OT field is not written at all (its block number
// in layout.dbf is the one it had).
TEST_F(BingoTest, AnUntouchedLayoutSavesItsSlotFieldsAsStoredAndLeavesTheNumberFieldsTextUnwritten)
{
    QStringList ot = FiveKindTexts();
    ot[3] = kOldRich;   // the number field's slot (4) holds an old rich text
    DBCLOSEALL();
    MakeTable(P("layout.dbf"), LayoutsStructure(), {});
    StoreLayout("BI50", "Friday", FiveKindSpecs(), ot);
    const QStringList storedOb = Stored("BI50", "Friday", &LAYOUTFIELDS::OB);
    const QStringList storedOt = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    const QByteArray block = FieldBytesOnDisk(P("layout.dbf"), "OT4");
    ASSERT_FALSE(block.trimmed().isEmpty());

    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    // Opened and saved under its name, no object touched; the rich text
    // saved once in the program's own form first, so that it too reads
    // back as it was.
    w->MARKCHANGED();
    SaveAs("Friday");
    ASSERT_TRUE(w->SAVE());
    const QStringList onceOt = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    w->MARKCHANGED();
    ASSERT_TRUE(w->SAVE());
    const QStringList ob = Stored("BI50", "Friday", &LAYOUTFIELDS::OB);
    const QStringList sot = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    ASSERT_EQ(ob.size(), 42);
    for (int n = 0; n < 42; ++n) {
        EXPECT_EQ(ob.at(n).toUtf8(), storedOb.at(n).toUtf8()) << "OB" << n + 1;
        // Slot 1's rich text is the program's own form from the first save
        // on; the card grid's text (slot 5) is written in the save's form.
        if (n != 0 && n != 4) {
            EXPECT_EQ(sot.at(n).toUtf8(), storedOt.at(n).toUtf8()) << "OT" << n + 1;
        }
        EXPECT_EQ(sot.at(n).toUtf8(), onceOt.at(n).toUtf8()) << "OT" << n + 1;
    }
    EXPECT_EQ(sot.at(3).toUtf8(), kOldRich.toUtf8());
    EXPECT_EQ(FieldBytesOnDisk(P("layout.dbf"), "OT4"), block) << "OT4 was not written";
}

} // namespace
