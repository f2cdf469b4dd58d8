// A damaged sets table met while the set manager or the set editor opens is
// told once per opening, though the opening reads the table several times
// (the manager's list, the editor's set, its pictures); a set editor whose
// set could not be read does not open.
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
            // The table cannot be opened, so nothing of the set is read: the
            // editor does not open on it (an empty set a Save would write).
            BINGOSET* w = Editor();
            EXPECT_EQ(w, nullptr) << shown.join(",").toStdString() << " / " << Told().join(" | ").toStdString();
            EXPECT_EQ(Told().size(), 1) << opening << ": " << Told().join(" | ").toStdString();
            if (w) {
                w->LCHANGE = false;
                w->DESTROY();
            }
        }
    }
}

} // namespace

namespace {

// The entries of RTERROR.LOG in the data folder.
int LogEntries(const QString& root)
{
    QFile f(root + "RTERROR.LOG");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(f.readAll()).split(QStringLiteral(" ERROR ******")).size()) - 1;
}

} // namespace

// bsets.dbt cut to its header (512 bytes), or cut inside it (100 bytes): the
// set editor opened through the set manager's "&Select" (the manager's list,
// the editor's set and its pictures read the table) tells it in one box and
// one entry of RTERROR.LOG, naming the memo file, at each opening.
TEST_F(DamagedSetsTest, AMemoFileCutToItsHeaderIsToldOncePerOpeningOfTheSetEditor)
{
    for (const int size : {512, 100}) {
        SCOPED_TRACE(size);
        DBCLOSEALL();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        {
            QFile memo(root + "bsets.dbt");
            ASSERT_TRUE(memo.resize(size));
        }
        const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            Reset();
            const int logged = LogEntries(root);
            Script({Manager([](SELECTSET* d) {
                Pick(d, 1);   // Animals
                Click(d, "PUSHBUTTON1");
            })});
            shell->DISPATCHCOMMAND(23959);
            BINGOSET* w = Editor();
            ASSERT_NE(w, nullptr) << Told().join(" | ").toStdString();
            EXPECT_EQ(w->CSETN, "Animals");
            QStringList told = errors;
            told << warnings;
            for (const auto& b : GuiTest::Boxes())
                told << b.TITLE + "|" + b.TEXT;
            ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains("bsets.dbt")) << told[0].toStdString();
            EXPECT_EQ(LogEntries(root) - logged, 1);
            w->LCHANGE = false;
            w->DESTROY();
        }
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    }
}
