// The printer adjustments written back to formats.dbf.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "tables/formatrecord.h"

namespace {

class AdjustmentsTest : public LayoutDialogsTest {};

// Returns the SDEV, XDEV and YDEV text of the first formats.dbf row whose FOID equals foid
// exactly, or an empty vector when no row matches, so a missing format fails any three-value
// expectation.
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
    FORMATRECORD record;
    record.SDEV = -5;
    record.XDEV = 12;
    record.YDEV = -3;
    // The FOID is passed as " BI11 " yet the BI11 row gets the values, so the update matches it
    // without the surrounding spaces; BI10 keeping its zeros shows that only the named format's
    // row is written.
    EXPECT_TRUE(_UPDATEADJ(record, QStringLiteral(" BI11 ")));
    EXPECT_EQ(Adjustments(P("formats.dbf"), "BI11"), (std::vector<QString>{"-5", "12", "-3"}));
    EXPECT_EQ(Adjustments(P("formats.dbf"), "BI10"), (std::vector<QString>{"0", "0", "0"}));

    // Later openings of any layout of the format read them back.
    EXPECT_TRUE(UpdateFormatAdjustments(QStringLiteral("BI10"), 20, -64, 64));
    FORMATS formats;
    ASSERT_TRUE(LocateFormat(formats, QStringLiteral("BI10")));
    EXPECT_EQ(FieldNumber(formats.SDEV()), 20);
    EXPECT_EQ(FieldNumber(formats.XDEV()), -64);
    EXPECT_EQ(FieldNumber(formats.YDEV()), 64);
    formats.CLOSE();

    // A format that formats.dbf does not hold changes nothing.
    EXPECT_FALSE(UpdateFormatAdjustments(QStringLiteral("BI99"), 1, 1, 1));
    // The whole table is read back: the refused BI99 update added no row and left BI10's and
    // BI11's values as they were.
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FOID", "SDEV", "XDEV", "YDEV"}),
              (std::vector<std::vector<QString>>{{"BI10", "20", "-64", "64"}, {"BI11", "-5", "12", "-3"},
                                                 {"BI20", "0", "0", "0"}}));
}

} // namespace
