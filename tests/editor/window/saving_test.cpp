// Saving a layout and opening it again, the close question, and the record
// lock that makes a second window view-only.
#include "support/seams.h"
#include "support/fieldvalue.h"
#include "fixture.h"

#include "layout/kindtable.h"
#include "platform/sys/error.h"
#include "shell/core/recent.h"
#include "shell/core/shelldefs.h"
#include "support/dbhook.h"
#include "support/iofaults.h"
#include "support/layoutsession.h"

#include <QRegularExpression>

#include <optional>

namespace {

TEST_F(BingoTest, SavingWritesEverySlotAndReopeningFromTheRecentListGivesTheSameLayout)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->MARKCHANGED();
    SaveAs("Friday");
    ASSERT_TRUE(w->SAVE());
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Bingo Card Custom  -  Friday"));
    // The menu the save rebuilt keeps the Selection items disabled while the
    // window is open.
    for (int item : {cmd::OPENBINGO1, cmd::OPENBINGO2, cmd::OPENBINGO3, cmd::OPENBINGOCUSTOM})
        EXPECT_FALSE(shell->MENU_()->ISENABLED(item)) << item;
    EXPECT_EQ(LayoutCount(), 1);

    const QStringList ob = Stored("BI50", "Friday", &LAYOUTFIELDS::OB);
    const QStringList ot = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    ASSERT_EQ(ob.size(), 42);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(ob.at(n), FiveKindSpecs().at(n)) << n + 1;
    for (int n = 5; n < 42; ++n)
        EXPECT_EQ(ob.at(n), QString(80, QLatin1Char(' '))) << n + 1;
    // The picture keeps its name although its file is missing, the
    // rotatable text its blanks, the card grid its free-space picture (and
    // an empty header font); a number field has no text.
    for (int n : {1, 2, 3})
        EXPECT_EQ(ot.at(n), FiveKindTexts().at(n)) << n + 1;
    EXPECT_EQ(ot.at(4), BoardFreePicture(FiveKindTexts().at(4)) + QStringLiteral("\r\n"));
    EXPECT_TRUE(ot.at(0).contains(QStringLiteral("Grand Prize Bingo")));
    {
        LAYOUTS t(std::nullopt, true, true);
        ASSERT_TRUE(LocateLayoutExact(t, QStringLiteral("BI50"), QStringLiteral("Friday")));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(FieldText(t.DSTAMP())).hasMatch()) << FieldText(t.DSTAMP()).toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(FieldText(t.TSTAMP())).hasMatch());
        EXPECT_EQ(FieldText(t.XTRA()).trimmed(), QStringLiteral("Numbers (default)"));
    }
    // The saved layout is the newest recent selection.
    ASSERT_FALSE(ARECENT.isEmpty());
    EXPECT_EQ(ARECENT.first().LODE.trimmed(), QStringLiteral("Friday"));

    ASSERT_TRUE(w->CLOSEWINDOW());   // not from the recent list: the chooser comes back
    if (BINGO* again = Window()) {
        LayoutTesting::MarkUnchanged(again);
        shell->LQUITING = true;
        again->CLOSEWINDOW();
        shell->LQUITING = false;
    }
    shell->OPENITEM(1);
    BINGO* r = Window();
    ASSERT_NE(r, nullptr);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(r->SLOTS().AT(n).SPEC.TEXT(), ob.at(n - 1)) << n;
        EXPECT_NE(r->CONTROLOF(n), nullptr) << n;
    }
    // Saved again unchanged, the record stays as it was.
    SaveAs("Friday");
    ASSERT_TRUE(r->SAVE());
    EXPECT_EQ(Stored("BI50", "Friday", &LAYOUTFIELDS::OB), ob);
    EXPECT_EQ(Stored("BI50", "Friday", &LAYOUTFIELDS::OT), ot);
}

// A number field shows no text and an object of a kind this program does not
// know is not shown; the save writes the unknown object back as the record
// held it, under the layout's own name and under a new one, and does not
// write the number field's text: its own record keeps it, a record appended
// under a new name holds none.
TEST_F(BingoTest, ANumberFieldsTextAndAnUnknownObjectAreWrittenBackAsStored)
{
    QStringList ob = FiveKindSpecs(), ot = FiveKindTexts();
    const QString unknown = Spec(QStringLiteral("future kind"), 60, 60, 40, 40, QStringLiteral("ZZZZZZZZ"), QLatin1Char('Q'));
    ob << unknown;
    ot[3] = QStringLiteral("text the record held for the number field");
    ot << QStringLiteral("  text of the unknown object\r\n ");
    StoreLayout("BI50", "Friday", ob, ot);
    GuiTest::ClearBoxes();
    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    // One message names the slot, and says that the object is kept.
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_TRUE(GuiTest::Boxes().at(0).TEXT.contains(
        QStringLiteral("Slot 6: the object kind \"Q\" (column 80) is none of %1; the object is not "
                       "shown; kept as stored.").arg(LAYOUTKINDS::LETTERLIST())))
        << GuiTest::Boxes().at(0).TEXT.toStdString();
    EXPECT_FALSE(GuiTest::Boxes().at(0).TEXT.contains(QStringLiteral("left out")));
    for (const char* name : {"Friday", "Friday copy"}) {
        SCOPED_TRACE(name);
        w->MARKCHANGED();
        SaveAs(name);
        ASSERT_TRUE(w->SAVE());
        const QStringList sob = Stored("BI50", name, &LAYOUTFIELDS::OB);
        const QStringList sot = Stored("BI50", name, &LAYOUTFIELDS::OT);
        ASSERT_EQ(sob.size(), 42);
        EXPECT_EQ(sob.at(5), unknown);
        EXPECT_EQ(sot.at(5), ot.at(5));
        EXPECT_EQ(sot.at(3), QLatin1String(name) == QLatin1String("Friday") ? ot.at(3) : QString());
    }
    EXPECT_EQ(LayoutCount(), 2);
}

TEST_F(BingoTest, ANewNameAppendsARecordAndANameCutTo40CharactersFindsItAgain)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const QByteArray longName = QByteArray("A very long layout name that runs past forty characters");
    SaveAs(longName.constData());
    ASSERT_TRUE(w->SAVE());
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(LayoutCount(), 1);
    EXPECT_EQ(Stored("BI10", longName.left(40).constData(), &LAYOUTFIELDS::OB).value(0).right(1), QStringLiteral("B"));
}

TEST_F(BingoTest, ASaveThatCannotWriteSaysSoAndKeepsTheChanges)
{
    // A layouts table without the slot fields: nothing can be written.
    QFile::remove(P("layout.dbf"));
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("FOID", 'C', 4), F("XTRA", 'C', 25), F("XSIZ", 'N', 5)}, {});
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    SaveAs("Broken");
    GuiTest::ClearBoxes();
    EXPECT_FALSE(w->SAVE());
    EXPECT_TRUE(w->LCHANGE());
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Layout not saved"));
    for (const QString& line : GuiTest::Boxes().last().TEXT.split(QLatin1Char('\n')))
        EXPECT_TRUE(line.endsWith(QLatin1Char('.'))) << GuiTest::Boxes().last().TEXT.toStdString();
    // "Yes" to the close question with a save that fails keeps the window.
    GuiTest::QueueBoxReply(BOXREPLYYES);
    EXPECT_FALSE(w->CLOSEWINDOW());
}

struct SAVEFAULT {
    const char* NAME;
    const char* SAVEAS;   // "Friday" overwrites the record, "Saturday" appends one
    enum { MEMO_LOCKED, DISK_FULL_AT_SECOND_MEMO, DISK_FULL_AT_RECORD } HOW;
};

// A save that cannot write every field (another workstation holds the memo
// file's lock, the disk fills up) leaves layout.dbf and its memo file byte
// for byte as they were, appends no record, and keeps the window's changes;
// the same save without the fault writes the changed layout whole.
TEST_F(BingoTest, ASaveThatFailsPartWayLeavesTheStoredLayoutAsItWas)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI50", "Friday");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    // The rich text to the back: every other object moves up a slot, so each
    // slot's descriptor and text change.
    LayoutTesting::Select(w, w->CONTROLOF(1));
    w->MOVETOBACK();
    ASSERT_EQ(w->SLOTS().AT(5).SPEC.KIND(), QLatin1Char('R'));
    ASSERT_TRUE(w->LCHANGE());
    const QString caption = w->CAPTION();

    const SAVEFAULT cases[] = {
        {"memo file locked elsewhere, overwriting", "Friday", SAVEFAULT::MEMO_LOCKED},
        {"memo file locked elsewhere, appending", "Saturday", SAVEFAULT::MEMO_LOCKED},
        {"disk full at the second memo text, overwriting", "Friday", SAVEFAULT::DISK_FULL_AT_SECOND_MEMO},
        {"disk full at the second memo text, appending", "Saturday", SAVEFAULT::DISK_FULL_AT_SECOND_MEMO},
        {"disk full at the appended record", "Saturday", SAVEFAULT::DISK_FULL_AT_RECORD},
    };
    for (const SAVEFAULT& c : cases) {
        SCOPED_TRACE(c.NAME);
        const QByteArray table = FileBytes(P("layout.dbf"));
        const QByteArray memo = FileBytes(P("layout.dbt"));
        ASSERT_FALSE(memo.isEmpty());
        {
            std::optional<iofaults::MemoLockedElsewhere> lock;
            std::optional<iofaults::DiskFull> full;
            if (c.HOW == SAVEFAULT::MEMO_LOCKED) {
                lock.emplace(P("layout.dbt"));
                ASSERT_TRUE(lock->held());
            } else if (c.HOW == SAVEFAULT::DISK_FULL_AT_SECOND_MEMO) {
                full.emplace(memo.size() + 512 + 100);   // one new block fits
            } else {
                DbSetTestHook([&](const char* point) {
                    if (QByteArray(point) == "putrecord:memo-written")
                        full.emplace(table.size());
                });
            }
            SaveAs(c.SAVEAS);
            GuiTest::ClearBoxes();
            errors.clear();
            EXPECT_FALSE(w->SAVE());
            full.reset();
            DbSetTestHook(nullptr);
        }
        // The save's own message names the cause; the error box never comes
        // up in the middle of the save (its No would end the program).
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Layout not saved"));
        // Each sentence of the message ends with its full stop.
        for (const QString& line : GuiTest::Boxes().last().TEXT.split(QLatin1Char('\n')))
            EXPECT_TRUE(line.endsWith(QLatin1Char('.'))) << GuiTest::Boxes().last().TEXT.toStdString();
        if (c.HOW != SAVEFAULT::MEMO_LOCKED) {
            EXPECT_TRUE(GuiTest::Boxes().last().TEXT.contains(QStringLiteral("File too large")))
                << GuiTest::Boxes().last().TEXT.toStdString();
        }
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_EQ(w->CAPTION(), caption);
        EXPECT_TRUE(FileBytes(P("layout.dbf")) == table);
        EXPECT_TRUE(FileBytes(P("layout.dbt")) == memo);
        EXPECT_EQ(LayoutCount(), 1);
        EXPECT_EQ(Stored("BI50", "Friday", &LAYOUTFIELDS::OB).mid(0, 5), FiveKindSpecs());
    }

    SaveAs("Friday");
    ASSERT_TRUE(w->SAVE());
    EXPECT_FALSE(w->LCHANGE());
    const QStringList ob = Stored("BI50", "Friday", &LAYOUTFIELDS::OB);
    const QStringList ot = Stored("BI50", "Friday", &LAYOUTFIELDS::OT);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ob.at(n - 1), FiveKindSpecs().at(n % 5)) << n;
        // The rich text went to the back with its own text; the others
        // kept theirs (a number field has none).
        EXPECT_EQ(OBJECTSPEC(ob.at(n - 1)).KIND() == QLatin1Char('R'), ot.at(n - 1).startsWith(QStringLiteral("{\\rtf")))
            << n;
    }
    EXPECT_EQ(ot.at(0), QStringLiteral("logo.bmp"));
    EXPECT_EQ(LayoutCount(), 1);
}

struct CLOSECASE {
    const char* NAME;
    int REPLY;
    int SAVERESULT;
    bool CLOSES;
    int SAVED;   // layouts in the table afterwards
};

TEST_F(BingoTest, TheCloseQuestion)
{
    const CLOSECASE cases[] = {
        {"cancel", BOXREPLYCANCEL, 1, false, 0},
        {"no", BOXREPLYNO, 1, true, 0},
        {"yes, save dialog cancelled", BOXREPLYYES, 0, false, 0},
        {"yes", BOXREPLYYES, 1, true, 1},
    };
    for (const CLOSECASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        Choose(1, "BI10", "");
        BINGO* w = Open("OPENBINGO1");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->LCHANGE());
        saveAnswer = {c.SAVERESULT, QString::fromLatin1(c.NAME)};
        shell->LQUITING = true;
        GuiTest::ClearBoxes();
        GuiTest::QueueBoxReply(c.REPLY);
        EXPECT_EQ(w->CLOSEWINDOW(), c.CLOSES);
        ASSERT_FALSE(GuiTest::Boxes().isEmpty());
        EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Changes to Bingo card"));
        EXPECT_EQ(GuiTest::Boxes().first().TEXT, QStringLiteral("Save those changes?"));
        EXPECT_EQ(LayoutCount(), c.SAVED);
        if (!c.CLOSES) {
            LayoutTesting::MarkUnchanged(w);
            EXPECT_TRUE(w->CLOSEWINDOW());
        }
        shell->LQUITING = false;
    }
}

TEST_F(BingoTest, AWindowRefusesToCloseWhilePrintingOrWhileTheErrorBoxIsShown)
{
    Choose(1, "BI50", "");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    LayoutTesting::SetPrintRunning(w, true);
    EXPECT_FALSE(w->CLOSEWINDOW());
    ASSERT_FALSE(GuiTest::Tones().isEmpty());
    EXPECT_EQ(GuiTest::Tones().last(), qMakePair(300, 1));
    LayoutTesting::SetPrintRunning(w, false);

    bool closed = true;
    TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO&) {
        closed = w->CLOSEWINDOW();
        return ErrorChoice::Ignore;
    };
    ERRORINFO e;
    e.DESCRIPTION = QStringLiteral("write error");
    e.CANDEFAULT = true;
    RaiseError(e);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(w->ISDESTROYED());
}

TEST_F(BingoTest, ASecondWindowOnALockedLayoutIsViewOnlyAndSavesOnlyUnderANewName)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    StoreLayout("BI50", "Saturday", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI50", "Friday");
    BINGO* first = Open("OPENBINGOCUSTOM");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->LVIEWONLY());

    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYRETRY);   // then the box is cancelled
    BINGO* second = Open("OPENBINGOCUSTOM");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes().at(0).TITLE, QStringLiteral("Network lock unattainable"));
    EXPECT_EQ(GuiTest::Boxes().at(0).TEXT, QStringLiteral("Press Cancel to view/print but not edit"));
    EXPECT_TRUE(second->LVIEWONLY());
    EXPECT_EQ(second->NMODE(), 4);
    for (int button : {13121, 13122, 13123, 13124, 13115})
        EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(button)) << button;
    EXPECT_EQ(StatusMode(), QStringLiteral("PREVIEW MODE - Click '?' for options"));
    // The record it views is held by the first window: not overwritten.
    SaveAs("Friday");
    GuiTest::ClearBoxes();
    EXPECT_FALSE(second->SAVE());
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Layout not saved"));
    EXPECT_EQ(GuiTest::Boxes().last().TEXT,
              QStringLiteral("Another workstation has the layout \"Friday\" open; it can not be overwritten now."));
    EXPECT_EQ(LayoutCount(), 2);
    // Under a new name it appends a record, and then holds and edits it.
    SaveAs("Friday copy");
    GuiTest::ClearBoxes();
    EXPECT_TRUE(second->SAVE());
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(LayoutCount(), 3);
    EXPECT_EQ(Stored("BI50", "Friday copy", &LAYOUTFIELDS::OB), Stored("BI50", "Friday", &LAYOUTFIELDS::OB));
    EXPECT_FALSE(second->LVIEWONLY());
    EXPECT_TRUE(second->CLOSEWINDOW());

    // The first window edits and saves; a third holds "Saturday", which the
    // first may not overwrite meanwhile.
    first->EDITLAYOUT();
    Drag(first, {60, 45}, {70, 55});
    SaveAs("Friday");
    EXPECT_TRUE(first->SAVE());
    Choose(1, "BI50", "Saturday");
    BINGO* third = Open("OPENBINGOCUSTOM");
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->LVIEWONLY());
    SaveAs("saturday");
    GuiTest::ClearBoxes();
    EXPECT_FALSE(first->SAVE());
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Layout not saved"));
    EXPECT_EQ(LayoutCount(), 3);
}

} // namespace
