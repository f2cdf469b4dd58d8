// A damaged sets table met while the caller opens is told once per opening,
// though the opening reads the table several times (the set, the table check,
// the session's refill).
#include "fixture.h"

#include <QCoreApplication>
#include <QFile>

namespace {

struct DAMAGE {
    const char* NAME;
    std::function<void(const QString& root)> DO;
};

const DAMAGE kDamages[] = {
    {"the header counts more records than the file holds",
     [](const QString& root) {
         QFile f(root + "bsets.dbf");
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.seek(4);
         const char count[4] = {char(200), 0, 0, 0};
         f.write(count, 4);
     }},
    {"the memo file is missing", [](const QString& root) { ASSERT_TRUE(QFile::remove(root + "bsets.dbt")); }},
};

// The boxes that told of the sets table: the central error handler's, the
// warnings and the message boxes.
QStringList Told(const QStringList& errors, const QStringList& warnings)
{
    QStringList told;
    for (const QString& e : errors)
        if (e.contains("bsets.db"))
            told << "error: " + e;
    for (const QString& w : warnings)
        if (w.contains("bsets.db"))
            told << "warning: " + w;
    for (const auto& b : GuiTest::Boxes())
        if (b.TEXT.contains("bsets.db"))
            told << "box: " + b.TITLE + "|" + b.TEXT;
    return told;
}

TEST_F(CallerTest, ADamagedSetsTableIsToldOncePerOpening)
{
    for (const DAMAGE& d : kDamages) {
        SCOPED_TRACE(d.NAME);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        d.DO(root);
        for (int opening = 1; opening <= 2; ++opening) {
            errors.clear();
            warnings.clear();
            GuiTest::ClearBoxes();
            BINGOCALLER* w = Open("Animals");
            const QStringList told = Told(errors, warnings);
            EXPECT_EQ(told.size(), 1) << opening << ": " << told.join(" | ").toStdString();
            if (w)
                w->DESTROY();
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
