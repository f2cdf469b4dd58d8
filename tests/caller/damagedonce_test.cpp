// A damaged sets table met while the caller opens is told once per opening,
// though the opening reads the table several times (the set, the table check,
// the session's refill).
#include "fixture.h"
#include "support/damagedsets.h"

#include <QCoreApplication>
#include <QFile>

namespace {

TEST_F(CallerTest, ADamagedSetsTableIsToldOncePerOpening)
{
    for (const SETSTABLEDAMAGE& d : kSetsTableDamages) {
        SCOPED_TRACE(d.NAME);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        d.DO(root);
        for (int opening = 1; opening <= 2; ++opening) {
            errors.clear();
            warnings.clear();
            GuiTest::ClearBoxes();
            BINGOCALLER* w = Open("Animals");
            const QStringList told = ToldOfSetsTable(errors, warnings);
            EXPECT_EQ(told.size(), 1) << opening << ": " << told.join(" | ").toStdString();
            if (w)
                w->DESTROY();
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
