// The layout window takes a set only as read whole: while another workstation
// changing the set keeps its records locked past the wait, the set command
// and the opening of a layout of that set leave the window with the set it
// had, and say so once.
#include "fixture.h"

#include "editor/damagedlayouts.h"

#include "sets/core/fixture.h"
#include "sets/setmanager_dlg.h"
#include "support/filefaults.h"
#include "support/layoutsession.h"

#include <QFile>

#include <random>
#include <vector>

namespace {

class SetBusyTest : public BingoTest {
protected:
    void SetUp() override
    {
        BingoTest::SetUp();
        std::vector<Fields> all = SetRecords("Numbers (default)");
        Fields animals;
        for (int i = 1; i <= 15; ++i)
            animals["TT" + QString::number(i)] = QStringLiteral("Animal %1").arg(i);
        const std::vector<Fields> more = SetRecords("Animals", {}, animals);
        all.insert(all.end(), more.begin(), more.end());
        MakeTable(P("bsets.dbf"), BsetsStructure(), all);
        TESTSEAMS::SET(SetChooser()) = [](WINDOW*, const QString&) {
            return SETCHOICE{true, QStringLiteral("Animals"), false};
        };
    }
    void TearDown() override
    {
        if (other) {
            other->CLOSE();
            other.reset();
        }
        BingoTest::TearDown();
    }
    // Another workstation locks the five records of Animals and writes new
    // texts into columns B and I; it does not let go while the window reads
    // (the window's 10 s wait is bounded).
    void HoldAnimalsHalfWritten()
    {
        other = std::make_unique<DBSERVER>(P("bsets.dbf"), true);
        const QList<int> records = SetColumnRecords(*other, "Animals", NameCase::Significant, SetAccess::Write);
        ASSERT_EQ(records.size(), 5);
        ASSERT_TRUE(other->LOCKRECORDS(records, false));
        for (int c : {1, 2})
            ASSERT_TRUE(other->GOTO(records[c - 1]) && other->PUTRECORD({{"TT1", QStringLiteral("new")}}));
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = filefaults::MemoLockedElsewhere::WAITBOUNDMS;
    }
    static void ExpectToldOnce()
    {
        const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Set in use at another workstation"));
        EXPECT_EQ(boxes[0].TEXT,
                  QStringLiteral("The set \"Animals\" is being changed at another workstation: bsets.dbf kept its "
                                 "records locked past the wait, so nothing of it was read. Try again once that "
                                 "workstation has saved it.\n\nThe layout window keeps the set it had."));
    }
    std::unique_ptr<DBSERVER> other;
};

TEST_F(SetBusyTest, TheSetCommandKeepsTheSetItHad)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    HoldAnimalsHalfWritten();
    GuiTest::ClearBoxes();
    LayoutTesting::MarkUnchanged(w);
    EXPECT_FALSE(w->SELECTSET());
    ExpectToldOnce();
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Numbers (default)"));
    EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
    ASSERT_EQ(w->ACOL(1).size(), 15);
    EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("1"));
    EXPECT_EQ(w->ACOL(2).first().TEXT, QStringLiteral("16"));
    EXPECT_FALSE(w->LCHANGE());
    // Once the other workstation lets go, the set is taken whole.
    other->UNLOCK();
    GuiTest::ClearBoxes();
    EXPECT_TRUE(w->SELECTSET());
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
    EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("new"));
    EXPECT_EQ(w->ACOL(2).first().TEXT, QStringLiteral("new"));
    EXPECT_EQ(w->ACOL(3).first().TEXT, QStringLiteral("31"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(SetBusyTest, OpeningALayoutOfTheSetKeepsTheSetTheWindowHad)
{
    StoreLayout("BI50", "Animals layout", {FiveKindSpecs().at(4)}, {FiveKindTexts().at(4)}, "Animals");
    HoldAnimalsHalfWritten();
    GuiTest::ClearBoxes();
    Choose(1, "BI50", "Animals layout");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    ExpectToldOnce();
    // The layout names its set; the window deals from the one it read before.
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
    ASSERT_EQ(w->ACOL(1).size(), 15);
    EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("1"));
    EXPECT_EQ(w->ACOL(2).first().TEXT, QStringLiteral("16"));
}

// bsets.dbt garbled throughout: the set command's read of the set tells it
// once, naming the memo file and the set chosen, and the file keeps its bytes.
// bsets.dbt garbled throughout (its bytes returned).
QByteArray GarbleSetMemoFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    QByteArray memo = f.readAll();
    std::mt19937 random(3);
    for (char& ch : memo)
        ch = char(random() & 0xFF);
    if (!f.seek(0) || f.write(memo) != memo.size())
        return {};
    return memo;
}

TEST_F(SetBusyTest, AGarbledMemoFileIsToldOnceWhenTheSetIsRead)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const QByteArray memo = GarbleSetMemoFile(P("bsets.dbt"));
    ASSERT_FALSE(memo.isEmpty());
    errors.clear();
    w->SELECTSET();
    ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
    EXPECT_TRUE(errors[0].startsWith("bsets.dbt does not hold the texts of column B of the set \"Animals\""))
        << errors[0].toStdString();
    QFile back(P("bsets.dbt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), memo);
}

// The opening of a layout reads the window's first set and then the
// layout's own: a garbled bsets.dbt is told once per opening (one box, one
// entry in the error log), naming the set read first, and once again at the
// next opening.
TEST_F(SetBusyTest, AGarbledMemoFileIsToldOncePerOpeningOfALayoutOfAnotherSet)
{
    StoreLayout("BI50", "Animals layout", {FiveKindSpecs().at(4)}, {FiveKindTexts().at(4)}, "Animals");
    ASSERT_FALSE(GarbleSetMemoFile(P("bsets.dbt")).isEmpty());
    for (int opening = 1; opening <= 2; ++opening) {
        errors.clear();
        Choose(1, "BI50", "Animals layout");
        BINGO* w = Open("OPENBINGOCUSTOM");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
        ASSERT_EQ(errors.size(), 1) << "opening " << opening << ": " << errors.join(" | ").toStdString();
        EXPECT_EQ(ErrorLogEntries(root + "/", "bsets.dbt"), opening) << "opening " << opening;
        EXPECT_TRUE(errors[0].startsWith("bsets.dbt does not hold the texts of column B of the set"))
            << errors[0].toStdString();
        // Closed without the chooser coming back.
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        w->CLOSE();
        shell->LQUITING = false;
    }
}

} // namespace
