// A damaged sets table met while the set manager or the set editor opens is
// told once per opening, though the opening reads the table several times
// (the manager's list, the editor's set, its pictures).
#include "render/rich_field.h"
#include "shell/shellwindow.h"
#include "support/seams.h"
#include "fixture.h"

#include "sets/setedit.h"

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

class DamagedSetsTest : public SetManagerTest {
protected:
    void SetUp() override
    {
        SetManagerTest::SetUp();
        TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET = OpenSetEditor;
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 700));
        shell->SHOW();
    }
    BINGOSET* Editor() const
    {
        for (DATAWINDOW* w : shell->CHILDREN())
            if (auto* e = dynamic_cast<BINGOSET*>(w); e && !e->ISDESTROYED())
                return e;
        return nullptr;
    }
    // The boxes that told of the sets table: the central error handler's,
    // the warnings and the message boxes.
    QStringList Told() const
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
    void Reset()
    {
        errors.clear();
        warnings.clear();
        GuiTest::ClearBoxes();
    }
};

TEST_F(DamagedSetsTest, TheSetManagerTellsADamagedSetsTableOncePerOpening)
{
    for (const DAMAGE& d : kDamages) {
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
    for (const DAMAGE& d : kDamages) {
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
