// The layout record's store: the fields a layout is read from and written
// to, and the model read from a record and written back.
#include "fixture.h"

#include "layout/layoutdoc.h"
#include "layout/layoutstore.h"
#include "support/objectspec.h"

#include "support/kinds.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// A record in memory, field by field.
struct RECORD {
    QMap<QString, QVariant> fields;
    RECORDGET getter() const
    {
        return [this](const QString& f) { return fields.value(f); };
    }
    RECORDPUT putter()
    {
        return [this](const QString& f, const QVariant& v) {
            fields.insert(f, v);
            return true;
        };
    }
};

RECORD Stored()
{
    RECORD r;
    const QString font = L("10-1370000Arial");
    r.fields.insert(L("OB1"), Spec(font, 350, 100, 40, 150, L("LRD00000"), QLatin1Char('D')));
    r.fields.insert(L("OT1"), L(" Turned\r\ntext "));
    r.fields.insert(L("OB3"), Spec(font, 30, 30, 120, 30, L("RCAS0000"), QLatin1Char('N')));
    r.fields.insert(L("OT3"), L("left over"));
    r.fields.insert(L("XTRA"), L("Colours          "));
    r.fields.insert(L("LODE"), L("Friday"));
    return r;
}

} // namespace

TEST(LayoutStore, FieldsAndStamps)
{
    const RECORDVALUES values = SlotFieldValues({{L("a"), L("b")}, {L("x")}});
    EXPECT_EQ(values, (RECORDVALUES{{L("OB1"), L("a")}, {L("OT1"), L("x")}, {L("OB2"), L("b")}, {L("OT2"), QString()}}));
    const QDateTime when(QDate(2026, 12, 4), QTime(14, 5, 9));
    EXPECT_EQ(StampValues(when), (RECORDVALUES{{L("DSTAMP"), L("20261204")}, {L("TSTAMP"), L("14:05:09")}}));
    EXPECT_EQ(SaveTimeStamp(QTime(0, 0, 0)), L("00:00:00"));
    EXPECT_EQ(SetValues(L("Colours")), (RECORDVALUES{{L("XTRA"), L("Colours")}}));

    // Read back: all 42 slots, a missing field empty.
    RECORD r;
    EXPECT_TRUE(PutValues(values, r.putter()));
    const LAYOUTFIELDS read = ReadSlotFields(r.getter());
    ASSERT_EQ(read.OB.size(), LAYOUTSLOTS::COUNT);
    ASSERT_EQ(read.OT.size(), LAYOUTSLOTS::COUNT);
    EXPECT_EQ(read.OB.mid(0, 3), (QStringList{L("a"), L("b"), QString()}));
    EXPECT_EQ(read.OT.mid(0, 3), (QStringList{L("x"), QString(), QString()}));

    // A put that fails stops there.
    int puts = 0;
    EXPECT_FALSE(PutValues(values, [&](const QString&, const QVariant&) { return ++puts < 2; }));
    EXPECT_EQ(puts, 2);
}

TEST(LayoutStore, ARecordIntoTheModelAndTheModelsSaveBack)
{
    const RECORD stored = Stored();
    LAYOUTDOC doc;
    const LAYOUTFIELDS fields = LoadLayoutRecord(stored.getter(), doc);
    EXPECT_EQ(fields.OB.value(0), stored.fields.value(L("OB1")).toString());
    EXPECT_EQ(doc.CSETN, L("Colours"));
    EXPECT_EQ(doc.KIND(1), LAYOUTKINDS::OF(QLatin1Char('D')));
    EXPECT_EQ(doc.KIND(2), nullptr);
    EXPECT_EQ(doc.KIND(3), LAYOUTKINDS::OF(QLatin1Char('N')));

    RECORD saved;
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    EXPECT_TRUE(PutValues(SaveLayoutValues(doc, when), saved.putter()));
    // Every slot field but the number field's text, the stamps and the set,
    // and nothing of the record's key.
    EXPECT_EQ(saved.fields.size(), 2 * LAYOUTSLOTS::COUNT - 1 + 3);
    EXPECT_FALSE(saved.fields.contains(L("LODE")));
    EXPECT_EQ(saved.fields.value(L("DSTAMP")).toString(), L("20261214"));
    EXPECT_EQ(saved.fields.value(L("TSTAMP")).toString(), L("09:05:07"));
    EXPECT_EQ(saved.fields.value(L("XTRA")).toString(), L("Colours"));
    // Compressed: the number field moves up to slot 2, whose OT field is not
    // written; its old slot 3 is free, with an empty text.
    EXPECT_EQ(OBJECTSPEC(saved.fields.value(L("OB2")).toString()).KIND(), QLatin1Char('N'));
    EXPECT_FALSE(saved.fields.contains(L("OT2")));
    EXPECT_EQ(saved.fields.value(L("OT1")).toString(), L(" Turned\r\ntext "));
    EXPECT_TRUE(OBJECTSPEC(saved.fields.value(L("OB3")).toString()).ISBLANK());
    EXPECT_EQ(saved.fields.value(L("OT3")).toString(), QString());

    // What was saved reads back into a model that saves the same fields.
    LAYOUTDOC again;
    LoadLayoutRecord(saved.getter(), again);
    RECORD twice;
    PutValues(SaveLayoutValues(again, when), twice.putter());
    EXPECT_EQ(twice.fields, saved.fields);
}

// A number field's OT field is not written: the record keeps what it holds
// there. A number field that took the slot of a rich-text field deleted
// since leaves that field's rich text in the record, byte for byte.
TEST(LayoutStore, ANumberFieldLeavesItsSlotTextAsTheRecordHoldsIt)
{
    const QString font = L("10-1370000Arial");
    const QString rtf = L("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Old \\b rich\\b0  text\\par\r\n}");
    RECORD stored;
    stored.fields.insert(L("OB1"), Spec(font, 10, 10, 200, 60, L("        "), QLatin1Char('R')));
    stored.fields.insert(L("OT1"), rtf);
    stored.fields.insert(L("OB2"), Spec(font, 30, 30, 120, 30, L("RCAS0000"), QLatin1Char('N')));
    stored.fields.insert(L("OT2"), L("number's own"));
    LAYOUTDOC doc;
    LoadLayoutRecord(stored.getter(), doc);
    ASSERT_EQ(doc.KIND(1), LAYOUTKINDS::OF(QLatin1Char('R')));
    // The rich-text field is deleted: the number field moves to slot 1.
    ASSERT_TRUE(doc.SLOTS.DELETEOBJECT(1));
    ASSERT_EQ(doc.KIND(1), LAYOUTKINDS::OF(QLatin1Char('N')));

    RECORD saved = stored;
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    const RECORDVALUES values = SaveLayoutValues(doc, when);
    for (const auto& [field, value] : values)
        EXPECT_NE(field, L("OT1")) << "the number field's text is not written";
    EXPECT_TRUE(PutValues(values, saved.putter()));
    EXPECT_EQ(OBJECTSPEC(saved.fields.value(L("OB1")).toString()).KIND(), QLatin1Char('N'));
    EXPECT_EQ(saved.fields.value(L("OT1")).toString().toUtf8(), rtf.toUtf8());
    // The slot it left is free and cleared.
    EXPECT_TRUE(OBJECTSPEC(saved.fields.value(L("OB2")).toString()).ISBLANK());
    EXPECT_EQ(saved.fields.value(L("OT2")).toString(), QString());
}

// A layout loaded and saved without a change writes its record's slot
// fields back byte for byte: its objects' descriptors (in the save's own
// form), texts and picture names, and the number field's text untouched.
TEST(LayoutStore, AnUntouchedLayoutSavesItsSlotFieldsByteForByte)
{
    const QString font = L("10-1370000Arial");
    RECORD stored;
    stored.fields.insert(L("OB1"), Spec(font, 350, 100, 40, 150, L("LRD00000"), QLatin1Char('D')));
    stored.fields.insert(L("OT1"), L(" Turned\r\ntext "));
    stored.fields.insert(L("OB2"), Spec(font, 30, 30, 120, 30, L("RCAS0000"), QLatin1Char('N')));
    stored.fields.insert(L("OT2"), L("{\\rtf1 left by a rich-text field}"));
    stored.fields.insert(L("OB3"), Spec(QString(), 100, 100, 80, 80, L("OB   090"), QLatin1Char('I')));
    stored.fields.insert(L("OT3"), L("C:\\Pictures\\gone.bmp "));
    for (int n = 4; n <= LAYOUTSLOTS::COUNT; ++n) {
        stored.fields.insert(QStringLiteral("OB%1").arg(n), QString(80, QLatin1Char(' ')));
        stored.fields.insert(QStringLiteral("OT%1").arg(n), QString());
    }
    stored.fields.insert(L("XTRA"), L("Colours"));
    LAYOUTDOC doc;
    LoadLayoutRecord(stored.getter(), doc);
    RECORD saved = stored;
    EXPECT_TRUE(PutValues(SaveLayoutValues(doc, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))), saved.putter()));
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        for (const QString& field : {QStringLiteral("OB%1").arg(n), QStringLiteral("OT%1").arg(n)})
            EXPECT_EQ(saved.fields.value(field).toString().toUtf8(), stored.fields.value(field).toString().toUtf8())
                << field.toStdString();
    }
    EXPECT_EQ(saved.fields.value(L("XTRA")), stored.fields.value(L("XTRA")));
}
