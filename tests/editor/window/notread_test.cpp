// A layout window whose sheet format or layout record cannot be read (the
// table's open or its opening lock fails) does not open: never an empty
// layout, nor a format "not in formats.dbf". The cause is told once with the
// file, and the tables keep their bytes. A slot text that cannot be read is
// never saved as an empty one.
#include "fixture.h"

#include "sets/core/settlingrefused.h"
#include "support/iofaults.h"
#include "support/layoutsession.h"
#include "support/objectspec.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>
#include <memory>

namespace {

constexpr off_t kOpenLock = 3000000000LL;   // the byte of a table's opening lock

struct NOTREADCASE {
    const char* NAME;
    const char* FILE;
    std::function<std::shared_ptr<void>(const char* file)> FAULT;
};

const NOTREADCASE kNotReadCases[] = {
    {"formats.dbf cannot be opened", "formats.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLookup>(f, iofaults::OPEN); }},
    {"formats.dbf cannot take its opening lock", "formats.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLock>(f, kOpenLock); }},
    {"layout.dbf cannot be opened", "layout.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLookup>(f, iofaults::OPEN); }},
    {"layout.dbf cannot take its opening lock", "layout.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLock>(f, kOpenLock); }},
};

} // namespace

TEST_F(BingoTest, ALayoutWhoseFormatOrRecordCannotBeReadOpensNoWindowAndTellsTheCause)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    const QByteArray layoutBytes = FileBytes(P("layout.dbf"));
    const QByteArray memoBytes = FileBytes(P("layout.dbt"));
    const QByteArray formatBytes = FileBytes(P("formats.dbf"));
    Choose(1, "BI50", "Friday");
    for (const NOTREADCASE& c : kNotReadCases) {
        SCOPED_TRACE(c.NAME);
        errors.clear();
        GuiTest::ClearBoxes();
        BINGO* w = nullptr;
        {
            const std::shared_ptr<void> fault = c.FAULT(c.FILE);
            w = Open("OPENBINGOCUSTOM");
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(w, nullptr) << "a window opened on a layout that was not read";
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
        QStringList told = errors;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            told << b.TITLE + QLatin1Char('|') + b.TEXT;
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromLatin1(c.FILE))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("Input/output error"))) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains(QStringLiteral("not found"))) << told[0].toStdString();
        EXPECT_EQ(FileBytes(P("layout.dbf")), layoutBytes);
        EXPECT_EQ(FileBytes(P("layout.dbt")), memoBytes);
        EXPECT_EQ(FileBytes(P("formats.dbf")), formatBytes);
    }
    // With the tables readable again the layout opens as stored.
    errors.clear();
    GuiTest::ClearBoxes();
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->CONTROLOF(1), nullptr);
}

// A slot text (an OTn memo text) that could not be read is held as empty
// while the window shows the rest of the layout; it is no empty text. No
// save writes it so: over the loaded record, or under a new name, the save
// refuses and names the slot, the memo file and the cause, and layout.dbf
// and layout.dbt keep their bytes.
TEST_F(BingoTest, ALayoutWhoseSlotTextWasNotReadIsSavedUnderNoName)
{
    struct TEXTFAULT {
        const char* NAME;
        std::function<std::shared_ptr<void>()> AT_OPENING;   // armed while the layout loads
        std::function<void(const QString& memo)> BEFORE;     // done to the files before
        const char* CAUSE;
    };
    const TEXTFAULT cases[] = {
        {"the read of slot 1's text fails",
         [] { return std::make_shared<iofaults::FailingRead>("layout.dbt", 512, 512); }, [](const QString&) {},
         "cannot read the memo file: Input/output error"},
        {"layout.dbt cut back to its header", [] { return std::shared_ptr<void>(); },
         [](const QString& memo) { ASSERT_TRUE(QFile::resize(memo, 512)); }, "points past the end of the memo file"},
    };
    for (const TEXTFAULT& c : cases) {
        SCOPED_TRACE(c.NAME);
        StoreFridayAnew();
        c.BEFORE(P("layout.dbt"));
        const QByteArray layoutBytes = FileBytes(P("layout.dbf"));
        const QByteArray memoBytes = FileBytes(P("layout.dbt"));
        Choose(1, "BI50", "Friday");
        BINGO* w = nullptr;
        {
            const std::shared_ptr<void> fault = c.AT_OPENING();
            w = Open("OPENBINGOCUSTOM");
        }
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->SLOTS().AT(1).TEXT.isEmpty());
        EXPECT_FALSE(w->SLOTS().AT(1).UNREAD.isEmpty());
        w->MARKCHANGED();
        for (const char* name : {"Friday", "Friday copy"}) {
            SCOPED_TRACE(name);
            SaveAs(name);
            GuiTest::ClearBoxes();
            errors.clear();
            EXPECT_FALSE(w->SAVE());
            EXPECT_TRUE(w->LCHANGE());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            const GuiTest::BoxRecord box = GuiTest::Boxes().last();
            EXPECT_EQ(box.TITLE, QStringLiteral("Layout not saved"));
            for (const QString& says : {QStringLiteral("slot 1"), QStringLiteral("layout.dbt"), QString::fromLatin1(c.CAUSE),
                                        QStringLiteral("keeps its texts")})
                EXPECT_TRUE(box.TEXT.contains(says)) << box.TEXT.toStdString();
            EXPECT_EQ(FileBytes(P("layout.dbf")), layoutBytes);
            EXPECT_EQ(FileBytes(P("layout.dbt")), memoBytes);
            EXPECT_EQ(LayoutCount(), 1);
        }
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;   // no chooser comes back
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
        errors.clear();
        GuiTest::ClearBoxes();
    }
}

// A slot text that could not be read is never printed as an empty one:
// Print refuses as Save does, naming the slot, the memo file and the cause,
// before any dialog opens. No board is dealt (the queue is not even
// filled) and nothing is printed.
TEST_F(BingoTest, ALayoutWhoseSlotTextWasNotReadIsNotPrinted)
{
    StoreFridayAnew();
    Choose(1, "BI50", "Friday");
    BINGO* w = nullptr;
    {
        const iofaults::FailingRead failing("layout.dbt", 512, 512);
        w = Open("OPENBINGOCUSTOM");
        ASSERT_GT(failing.failed(), 0);
    }
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->SLOTS().AT(1).UNREAD.isEmpty());
    QFile::remove(P("boards.dbf"));
    GuiTest::ClearBoxes();
    errors.clear();
    int dialogs = 0;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        ++dialogs;
        d->ENDDIALOG(2);
    });
    w->PRINTIT();
    GuiTest::SetModalHandler({});
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    const GuiTest::BoxRecord box = GuiTest::Boxes().last();
    EXPECT_EQ(box.TITLE, QStringLiteral("Layout not printed"));
    for (const QString& says : {QStringLiteral("slot 1"), QStringLiteral("layout.dbt"),
                                QStringLiteral("Input/output error"), QStringLiteral("Nothing is printed")})
        EXPECT_TRUE(box.TEXT.contains(says)) << box.TEXT.toStdString();
    EXPECT_FALSE(QFile::exists(P("boards.dbf")));
    LayoutTesting::MarkUnchanged(w);
    shell->LQUITING = true;
    ASSERT_TRUE(w->CLOSEWINDOW());
    shell->LQUITING = false;
}

// Print refuses only a set whose read failed. A set that bsets.dbf does not
// hold, or a layout that names no set, leaves the window with no items as
// before, and Print offers its dialog as before (here cancelled, and told
// so). A bsets.dbf that cannot be opened (not there at all, or a call that
// fails) is a read that failed: refused, naming the file and the cause.
TEST_F(BingoTest, PrintRefusesOnlyASetWhoseReadFailedNeverOneThatIsNotThere)
{
    struct SETCASE {
        const char* NAME;
        const char* LAYOUTSET;                               // the set the stored layout names
        const char* TABLESET;                                // the one set bsets.dbf holds; nullptr: no bsets.dbf
        std::function<std::shared_ptr<void>()> AT_OPENING;   // armed while the layout loads
        const char* CAUSE;                                   // refused with it; nullptr: the dialog opens
    };
    const SETCASE cases[] = {
        // The window keeps the set it read first (Numbers (default)).
        {"the set is not in bsets.dbf", "Friday set", "Numbers (default)", [] { return std::shared_ptr<void>(); }, nullptr},
        // The window has no items at all.
        {"neither the set nor the first one is in bsets.dbf", "Friday set", "Animals",
         [] { return std::shared_ptr<void>(); }, nullptr},
        {"the layout names no set", "", "Animals", [] { return std::shared_ptr<void>(); }, nullptr},
        {"the set is read", "Numbers (default)", "Numbers (default)", [] { return std::shared_ptr<void>(); }, nullptr},
        {"bsets.dbf is not there", "Numbers (default)", nullptr, [] { return std::shared_ptr<void>(); },
         "No such file or directory"},
        {"bsets.dbf cannot be opened", "Numbers (default)", "Numbers (default)",
         [] { return std::make_shared<iofaults::FailingLookup>("bsets.dbf", iofaults::OPEN); }, "Input/output error"},
    };
    for (const SETCASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        DBCLOSEALL();
        QFile::remove(P("bsets.dbf"));
        if (c.TABLESET) {
            std::vector<Record> set = NumbersSetRecords(QStringLiteral("10-1370000Arial"));
            for (Record& r : set)
                r[QStringLiteral("SETN")] = QString::fromLatin1(c.TABLESET);
            MakeTable(P("bsets.dbf"), BsetsStructure(), set);
        }
        MakeTable(P("layout.dbf"), LayoutsStructure(), {});
        StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts(), c.LAYOUTSET);
        Choose(1, "BI50", "Friday");
        BINGO* w = nullptr;
        {
            const std::shared_ptr<void> fault = c.AT_OPENING();
            w = Open("OPENBINGOCUSTOM");
        }
        ASSERT_NE(w, nullptr);
        if (c.CAUSE) {
            EXPECT_FALSE(w->MODEL().SETNOTREAD.isEmpty());
        }
        QFile::remove(P("boards.dbf"));
        GuiTest::ClearBoxes();
        errors.clear();
        int dialogs = 0;
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            ++dialogs;
            d->ENDDIALOG(2);
        });
        w->PRINTIT();
        GuiTest::SetModalHandler({});
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        if (!c.CAUSE) {
            EXPECT_EQ(dialogs, 1);
            // (The dialog says the board tables are missing: this folder has none.)
            for (const GuiTest::BoxRecord& box : GuiTest::Boxes())
                EXPECT_NE(box.TITLE, QStringLiteral("Layout not printed")) << box.TEXT.toStdString();
            EXPECT_EQ(shell->GETSTATUSBAR()->MESSAGE(), QStringLiteral("Printing cancelled: nothing was printed."));
        } else {
            EXPECT_EQ(dialogs, 0);
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            const GuiTest::BoxRecord box = GuiTest::Boxes().last();
            EXPECT_EQ(box.TITLE, QStringLiteral("Layout not printed"));
            for (const QString& says : {QStringLiteral("\"Numbers (default)\""), QStringLiteral("bsets.dbf"),
                                        QString::fromLatin1(c.CAUSE), QStringLiteral("nothing is printed")})
                EXPECT_TRUE(box.TEXT.contains(says, Qt::CaseInsensitive)) << box.TEXT.toStdString();
            EXPECT_FALSE(QFile::exists(P("boards.dbf")));
        }
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
        errors.clear();
        GuiTest::ClearBoxes();
    }
}

// A refusal that lasts (a dead writer's journal beside layout.dbf whose
// settling a share out of locks refuses) is told by the table engine once in
// a run: every later opening of the layout is told too, by the window, with
// the file and the cause, and opens nothing.
TEST_F(BingoTest, EveryOpeningOfALayoutThatCannotBeReadIsToldNotOnlyTheFirst)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    ASSERT_TRUE(DeadWriterOf(P("layout.dbf"), {1}, QStringLiteral("LODE")));
    const QByteArray layoutBytes = FileBytes(P("layout.dbf"));
    Choose(1, "BI50", "Friday");
    const iofaults::FailingLock refused("layout.dbf.cvdunit", 0, 0, ENOLCK);
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        errors.clear();
        GuiTest::ClearBoxes();
        BINGO* w = Open("OPENBINGOCUSTOM");
        QCoreApplication::processEvents();
        EXPECT_EQ(w, nullptr);
        QStringList told = errors;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            told << b.TITLE + QLatin1Char('|') + b.TEXT;
        // The chooser lists what it reads: its own refusal may be among what
        // is told, once; the window's refusal is told every time.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.join(" | ").contains("layout.dbf.cvdunit")) << told.join(" | ").toStdString();
        EXPECT_EQ(FileBytes(P("layout.dbf")), layoutBytes);
    }
}
