// A damaged sets table met while the set manager or the set editor opens is
// told once per opening, though the opening reads the table several times
// (the manager's list, the editor's set, its pictures).
#include "render/rich_field.h"
#include "shell/shellwindow.h"
#include "support/damagedsets.h"
#include "support/seams.h"
#include "fixture.h"

#include "sets/setedit.h"

#include <QFile>

namespace {

class DamagedSetsTest : public SetManagerTest {
protected:
    void SetUp() override
    {
        SetManagerTest::SetUp();
        ShowShellWithSetEditor();
    }
    QStringList Told() const { return ToldOfSetsTable(errors, warnings); }
    void Reset()
    {
        errors.clear();
        warnings.clear();
        GuiTest::ClearBoxes();
    }
};

TEST_F(DamagedSetsTest, TheSetManagerTellsADamagedSetsTableOncePerOpening)
{
    for (const SETSTABLEDAMAGE& d : kSetsTableDamages) {
        SCOPED_TRACE(d.NAME);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        d.DO(root);
        for (int opening = 1; opening <= 2; ++opening) {
            Reset();
            Script({ClickStep("PUSHBUTTON2")});
            shell->DISPATCHCOMMAND(23959);
            EXPECT_EQ(Editor(), nullptr);
            EXPECT_EQ(Told().size(), 1) << opening << ": " << Told().join(" | ").toStdString();
        }
    }
}

TEST_F(DamagedSetsTest, TheSetEditorTellsADamagedSetsTableOncePerOpening)
{
    for (const SETSTABLEDAMAGE& d : kSetsTableDamages) {
        SCOPED_TRACE(d.NAME);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        d.DO(root);
        for (int opening = 1; opening <= 2; ++opening) {
            Reset();
            // The set is chosen as the set manager would choose it.
            TESTSEAMS::SET(SetChooser()) = [](WINDOW*, const QString&) {
                return SETCHOICE{true, QStringLiteral("Animals"), false};
            };
            shell->DISPATCHCOMMAND(23959);
            BINGOSET* w = Editor();
            ASSERT_NE(w, nullptr) << shown.join(",").toStdString() << " / " << Told().join(" | ").toStdString();
            EXPECT_EQ(Told().size(), 1) << opening << ": " << Told().join(" | ").toStdString();
            w->LCHANGE = false;
            w->DESTROY();
        }
    }
}

} // namespace
