// The layout window takes a set only as read whole: while another workstation
// changing the set keeps its records locked past the wait, the set command
// leaves the window with the set it had, and the opening of a layout of that
// set leaves the window with no set (its card grids empty, Print refused);
// each says so once.
#include "fixture.h"

#include "editor/damagedlayouts.h"

#include "sets/core/fixture.h"
#include "sets/core/otherworkstation.h"
#include "sets/core/settlingrefused.h"
#include "sets/setmanager_dlg.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"
#include "support/layoutsession.h"

#include "render/card_grid.h"

#include <QFile>

#include <cstring>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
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

// Another workstation deleting a set holds bsets.dbf for its exclusive use
// (its pack): the set command waits for it (told in the status bar). A
// delete that ends within the wait is waited out and the set taken; one that
// outlasts it leaves the window with the set it had, saying that a set is
// being deleted (never that the set is incomplete).
TEST_F(SetBusyTest, TheSetCommandWaitsForADeleteElsewhereAndSaysSoPastTheWait)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const QString table = P("bsets.dbf");
    for (const bool outlasts : {true, false}) {
        SCOPED_TRACE(outlasts ? "the delete outlasts the wait" : "the delete ends within the wait");
        HeldElsewhere deleting;
        ASSERT_TRUE(StartDeleting(deleting, table));
        DeleteWaitWatch wait(deleting, outlasts);
        GuiTest::ClearBoxes();
        const bool taken = w->SELECTSET();
        wait.end();
        EXPECT_TRUE(deleting.Finish());
        EXPECT_EQ(wait.told,
                  QStringList({QStringLiteral("Waiting for bsets.dbf, locked by another workstation …"), QString()}))
            << wait.told.join(" / ").toStdString();
        const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
        if (outlasts) {
            EXPECT_FALSE(taken);
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Set in use at another workstation"));
            EXPECT_EQ(boxes[0].TEXT,
                      QStringLiteral("Another workstation is deleting a set from bsets.dbf: the table stayed in its "
                                     "exclusive use past the wait, so nothing of the set \"Animals\" was read. Try "
                                     "again once the delete is done.\n\nThe layout window keeps the set it had."));
            EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Numbers (default)"));
            EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
            ASSERT_EQ(w->ACOL(1).size(), 15);
            EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("1"));
        } else {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
            ASSERT_FALSE(w->ACOL(1).isEmpty());
            EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("Animal 1"));
        }
    }
}

// Another workstation in a child process: it keeps the column records of the
// sets named locked for writing, as a save of them that has stopped does,
// until Release (or until this process ends).
class SetsHeldElsewhere {
public:
    SetsHeldElsewhere() = default;
    SetsHeldElsewhere(const SetsHeldElsewhere&) = delete;
    SetsHeldElsewhere& operator=(const SetsHeldElsewhere&) = delete;
    ~SetsHeldElsewhere() { Release(); }

    // True once the child holds the five records of every set named.
    bool Hold(const QString& table, const QStringList& sets)
    {
        if (pipe(ready_) != 0 || pipe(release_) != 0)
            return false;
        fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(release_[1]);
            DBSERVER t(table, true);
            QList<int> records;
            for (const QString& set : sets)
                records += SetColumnRecords(t, set, NameCase::Significant, SetAccess::Write);
            const bool ok = records.size() == 5 * sets.size() && !records.contains(0) && t.LOCKRECORDS(records, false);
            (void)!write(ready_[1], ok ? "y" : "n", 1);
            char c = 0;
            (void)!read(release_[0], &c, 1);   // a byte, or the end when this process ends
            _exit(ok ? 0 : 1);                  // the locks end with the process
        }
        closeFd(ready_[1]);
        closeFd(release_[0]);
        char c = 0;
        return pid_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    // Lets go of the records and waits for the child.
    void Release()
    {
        if (pid_ > 0) {
            (void)!write(release_[1], "x", 1);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0) {
            }
            pid_ = -1;
        }
        for (int* fd : {&ready_[0], &ready_[1], &release_[0], &release_[1]})
            closeFd(*fd);
    }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
};

QString NoSetText(const QString& set, const QString& again)
{
    return QStringLiteral("The set \"%1\" is being changed at another workstation: bsets.dbf kept its records locked "
                          "past the wait, so nothing of it was read. Try again once that workstation has saved it.\n\n"
                          "The layout window has no set: its card grids stay empty and nothing can be printed until "
                          "the set is read. %2")
        .arg(set, again);
}

// The card grids of the window, each as its control shows it.
QList<BCONTROL*> CardGridsOf(const BINGO* w)
{
    QList<BCONTROL*> grids;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        if (auto* g = dynamic_cast<BCONTROL*>(w->CONTROLOF(n)))
            grids << g;
    return grids;
}

// The window deals from no set: no headers, no items, nothing printable, and
// every grid shows a card without a header or an item.
void ExpectNoSet(BINGO* w)
{
    EXPECT_FALSE(w->MODEL().LSETCOMPLETE);
    EXPECT_EQ(w->MODEL().NSETBOXES, 0);
    for (int c = 1; c <= 5; ++c)
        EXPECT_TRUE(w->ACOL(c).isEmpty()) << c;
    for (const SETITEM& h : w->AHEAD())
        EXPECT_TRUE(h.TEXT.isEmpty() && h.IMAGEFILE.isEmpty());
    const QList<BCONTROL*> grids = CardGridsOf(w);
    ASSERT_FALSE(grids.isEmpty());
    for (BCONTROL* g : grids) {
        for (const SETITEM& h : g->AHD)
            EXPECT_TRUE(h.TEXT.isEmpty());
        for (int square = 1; square <= int(g->ASET.size()); ++square) {
            if (square != 13) {
                EXPECT_TRUE(g->ASET[square - 1].TEXT.isEmpty() && g->ASET[square - 1].IMAGEFILE.isEmpty()) << square;
            }
        }
    }
}

// The print dialog, ended at once; the boxes it showed.
QList<GuiTest::BoxRecord> PrintAsked(BINGO* w)
{
    GuiTest::ClearBoxes();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(2); });
    w->PRINTIT();
    GuiTest::SetModalHandler({});
    return GuiTest::Boxes();
}

// A layout opened while another workstation holds its set past the wait
// deals from no set, whatever set the window read first: its card grids stay
// empty, Print says the set in use holds no items, and one box says why.
// The set read first (Numbers (default)) held while the layout's own set can
// be read costs nothing. Once the other workstation lets go, Select Set takes
// a set whole.
TEST_F(SetBusyTest, ALayoutOpenedWhileItsSetIsHeldDealsFromNoSet)
{
    struct OPENINGCASE {
        const char* NAME;
        const char* LAYOUTSET;   // nullptr: a new 1-on layout with its default card grid
        QStringList HELD;
        const char* TOLD;        // the set the box names; nullptr: no box, the layout's set dealt
    };
    const OPENINGCASE cases[] = {
        {"its own set held", "Animals", {"Animals"}, "Animals"},
        {"its own set, the one read first, held", "Numbers (default)", {"Numbers (default)"}, "Numbers (default)"},
        {"a new layout while the set read first is held", nullptr, {"Numbers (default)"}, "Numbers (default)"},
        {"both sets held", "Animals", {"Numbers (default)", "Animals"}, "Animals"},
        {"only the set read first held", "Animals", {"Numbers (default)"}, nullptr},
    };
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    int n = 0;
    for (const OPENINGCASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        const QByteArray name = QByteArray("Layout ") + QByteArray::number(++n);
        if (c.LAYOUTSET)
            StoreLayout("BI50", name.constData(), {FiveKindSpecs().at(4)}, {FiveKindTexts().at(4)}, c.LAYOUTSET);
        SetsHeldElsewhere elsewhere;
        ASSERT_TRUE(elsewhere.Hold(P("bsets.dbf"), c.HELD));
        GuiTest::ClearBoxes();
        errors.clear();
        if (c.LAYOUTSET)
            Choose(1, "BI50", name.constData());
        else
            Choose(1, "BI10", "");
        BINGO* w = Open(c.LAYOUTSET ? "OPENBINGOCUSTOM" : "OPENBINGO1");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        // The layout keeps the name of its set, which a save writes back.
        EXPECT_EQ(w->MODEL().CSETN, QString::fromLatin1(c.LAYOUTSET ? c.LAYOUTSET : "Numbers (default)"));
        const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
        if (c.TOLD) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Set in use at another workstation"));
            EXPECT_EQ(boxes[0].TEXT,
                      NoSetText(QString::fromLatin1(c.TOLD), QStringLiteral("Select Set (in SELECT MODE) reads it again.")));
            ExpectNoSet(w);
            // Print tells the set that was not read and why, never a set
            // that holds no items, and no dialog opens.
            const QList<GuiTest::BoxRecord> printed = PrintAsked(w);
            ASSERT_EQ(printed.size(), 1);
            EXPECT_EQ(printed[0].TITLE, QStringLiteral("Layout not printed"));
            EXPECT_TRUE(printed[0].TEXT.startsWith(boxes[0].TEXT.section(QStringLiteral("\n\n"), 0, 0)))
                << printed[0].TEXT.toStdString();
            EXPECT_TRUE(printed[0].TEXT.contains(QStringLiteral("nothing is printed"))
                        && printed[0].TEXT.endsWith(QStringLiteral("Select Set (in SELECT MODE) reads it again.")))
                << printed[0].TEXT.toStdString();
            EXPECT_FALSE(printed[0].TEXT.contains(QStringLiteral("items"))) << printed[0].TEXT.toStdString();
            // Once the other workstation lets go, the set command reads a set
            // whole and the grids deal from it.
            elsewhere.Release();
            GuiTest::ClearBoxes();
            EXPECT_TRUE(w->SELECTSET());
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
            EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
            EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
            ASSERT_EQ(w->ACOL(1).size(), 15);
            EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("Animal 1"));
            for (BCONTROL* g : CardGridsOf(w))
                EXPECT_TRUE(g->ASET[0].TEXT.startsWith(QStringLiteral("Animal "))) << g->ASET[0].TEXT.toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).TEXT.toStdString();
            EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
            ASSERT_EQ(w->ACOL(1).size(), 15);
            EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("Animal 1"));
            EXPECT_EQ(w->AHEAD().first().TEXT, QStringLiteral("B"));
            for (const GuiTest::BoxRecord& b : PrintAsked(w))
                EXPECT_NE(b.TITLE, QStringLiteral("No boards for this set"));
        }
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;   // no chooser comes back
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
    }
}

// A window open to view and print only (another window holds the layout's
// record) has no Select Set: its box says to open the layout again instead.
TEST_F(SetBusyTest, AViewOnlyWindowWithoutItsSetSaysToOpenTheLayoutAgain)
{
    StoreLayout("BI50", "Animals layout", {FiveKindSpecs().at(4)}, {FiveKindTexts().at(4)}, "Animals");
    Choose(1, "BI50", "Animals layout");
    BINGO* first = Open("OPENBINGOCUSTOM");
    ASSERT_NE(first, nullptr);
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
    SetsHeldElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.Hold(P("bsets.dbf"), {"Animals"}));
    GuiTest::ClearBoxes();
    BINGO* second = Open("OPENBINGOCUSTOM");   // the lock's box cancelled: view only
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->LVIEWONLY());
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Set in use at another workstation"));
    EXPECT_EQ(GuiTest::Boxes().last().TEXT,
              NoSetText(QStringLiteral("Animals"), QStringLiteral("Close the window and open the layout again to read it.")));
    ExpectNoSet(second);
    // The first window keeps the set it read.
    EXPECT_EQ(first->ACOL(1).first().TEXT, QStringLiteral("Animal 1"));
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

// A choice of a set whose read cannot be made (beside a dead save's journal
// whose settling is refused: a lock call that fails, or another
// workstation's roll-back outlasting the wait) is not taken and not called
// incomplete: the cause is told once, by the table engine, and the window
// keeps its set, its grids and its completeness.
TEST_F(SetBusyTest, TheSetCommandTellsWhyASetCouldNotBeRead)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const REFUSAL cases[] = {REFUSAL::LOCKFAILS, REFUSAL::ROLLBACKELSEWHERE};
    for (const REFUSAL how : cases) {
        SCOPED_TRACE(how == REFUSAL::LOCKFAILS ? "a lock call fails (ENOLCK)" : "a roll-back elsewhere outlasts the wait");
        ASSERT_TRUE(DeadWriterOfSets(P("bsets.dbf")));
        GuiTest::ClearBoxes();
        errors.clear();
        LayoutTesting::MarkUnchanged(w);
        {
            SettlingRefused refused(P("bsets.dbf"), how);
            ASSERT_TRUE(refused.armed());
            EXPECT_FALSE(w->SELECTSET());
        }
        ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
        EXPECT_TRUE(errors[0].contains(SettlingRefused::Told(how))) << errors[0].toStdString();
        for (const GuiTest::BoxRecord& box : GuiTest::Boxes())
            EXPECT_FALSE(box.TEXT.contains(QStringLiteral("incomplete"))) << box.TEXT.toStdString();
        EXPECT_TRUE(GuiTest::Boxes().isEmpty());
        EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Numbers (default)"));
        EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
        ASSERT_EQ(w->ACOL(1).size(), 15);
        EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("1"));
        EXPECT_FALSE(w->LCHANGE());
    }
}

} // namespace

// A layout opened while a text of its set cannot be read (the read of
// bsets.dbt fails, a share that drops for a moment; the engine's box
// answered "go on") deals from no set: the set was not read, whatever the
// answer, so the card grids stay empty (never the set the window read first),
// Print says the set in use holds no items, and the window says why with the
// file and the cause. Readable again, Select Set takes the set whole.
TEST_F(SetBusyTest, ALayoutOpenedWhileItsSetsTextsCannotBeReadDealsFromNoSet)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    StoreLayout("BI50", "Animals layout", {FiveKindSpecs().at(4)}, {FiveKindTexts().at(4)}, "Animals");
    Choose(1, "BI50", "Animals layout");
    GuiTest::ClearBoxes();
    errors.clear();
    // Item B1 of Animals (record 6) is the text that cannot be read; the set
    // the window reads first, Numbers (default), reads whole.
    const qint64 block = MemoBlockOf(P("bsets.dbf"), 6, "TT1");
    ASSERT_GT(block, 0);
    BINGO* w = nullptr;
    {
        const iofaults::FailingRead failing("bsets.dbt", size_t(512), off_t(block * 512));
        w = Open("OPENBINGOCUSTOM");
        ASSERT_GT(failing.failed(), 0);
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
    QStringList told = errors;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        told << b.TITLE + QLatin1Char('|') + b.TEXT;
    EXPECT_TRUE(told.join(" | ").contains("bsets.dbt") && told.join(" | ").contains(eio)) << told.join(" | ").toStdString();
    ExpectNoSet(w);
    // Print tells what is true: the set named could not be read, from which
    // file and why, that Select Set reads it again; no dialog opens, no
    // board queue is filled, nothing is printed.
    QFile::remove(P("boards.dbf"));
    const QList<GuiTest::BoxRecord> printed = PrintAsked(w);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].TITLE, QStringLiteral("Layout not printed"));
    for (const QString& says : {QStringLiteral("\"Animals\""), QStringLiteral("bsets.dbt"), eio,
                                QStringLiteral("nothing is printed"), QStringLiteral("Select Set (in SELECT MODE) reads it again.")})
        EXPECT_TRUE(printed[0].TEXT.contains(says)) << printed[0].TEXT.toStdString();
    EXPECT_FALSE(printed[0].TEXT.contains(QStringLiteral("items a complete set has"))) << printed[0].TEXT.toStdString();
    EXPECT_FALSE(QFile::exists(P("boards.dbf")));
    GuiTest::ClearBoxes();
    EXPECT_TRUE(w->SELECTSET());
    // Read whole, the set is the window's again: Print offers its dialog.
    EXPECT_TRUE(w->MODEL().SETNOTREAD.isEmpty());
    EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("Animal 1"));
    LayoutTesting::MarkUnchanged(w);
    shell->LQUITING = true;
    ASSERT_TRUE(w->CLOSEWINDOW());
    shell->LQUITING = false;
}
