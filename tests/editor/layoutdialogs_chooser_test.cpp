// The layout chooser: what it preselects, Open, New and Cancel, another
// format, Rename and Delete with their refusals, and the record lock.
#include "fixture.h"

#include "editor/damagedlayouts.h"
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"
#include "support/seams.h"
#include "support/writerelsewhere.h"

#include <QFile>

#include <unistd.h>

namespace {

class ChooserTest : public LayoutDialogsTest {
protected:
    // Five layouts over the 1-on family and one of the 2-on family; "Bingo"
    // and "Bingo 2" begin alike; "Sample 1" is a SAMPLE.
    void StandardLayouts()
    {
        StandardFormats();
        Layouts({Layout("Bingo 2", "BI10", 0, "20260101", "10:00:00"),
                 Layout("Bingo", "BI10", 0, "20260102", "09:00:00"),
                 Layout("Sample 1", "BI10", -1, "20250101", "08:00:00"),
                 Layout("Legal one", "BI11", 0, "20260301", "12:00:00"),
                 Layout("apple", "BI10", 0, "", ""),
                 Layout("Two up", "BI20", 0, "20261201", "12:00:00")});
    }
    std::unique_ptr<SELECTLAYOUT> Open(const char* format, const char* layout)
    {
        SELECTLAYOUTINPUT in;
        in.FORMAT = QLatin1String(format);
        in.CAPTION = QStringLiteral("Select a bingo card");
        in.LAYOUT = QLatin1String(layout);
        return std::make_unique<SELECTLAYOUT>(nullptr, in);
    }
};

TEST_F(ChooserTest, OpeningPreselectsFormatAndLayout)
{
    StandardLayouts();
    struct Case {
        const char* format;
        const char* layout;
        const char* wantFormatValue;
        const char* wantLayout;
    } cases[] = {
        // No name: the most recently saved layout of the family, even in
        // another format of the family than the caller's.
        {"BI10", "", "BI11", "Legal one"},
        // A name the format holds; a name it does not hold gives the first.
        {"BI10", "Bingo", "BI10", "Bingo"},
        {"BI10", "Nowhere", "BI10", "apple"},
        // A format the list does not hold: the first format.
        {"BI19", "Bingo", "BI10", "Bingo"},
        {"BI20", "", "BI20", "Two up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + "/" + c.layout);
        auto dlg = Open(c.format, c.layout);
        EXPECT_EQ(dlg->CAPTION(), QStringLiteral("Select a bingo card"));
        EXPECT_EQ(List(dlg.get(), "LISTBOX2")->CURRENTITEMVALUE(), QLatin1String(c.wantFormatValue));
        EXPECT_EQ(dlg->CFOR, QLatin1String(c.wantFormatValue));
        EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QLatin1String(c.wantLayout));
    }
    // The lists are sorted without regard to case, whatever the table order,
    // and only the family's formats are offered.
    auto dlg = Open("BI10", "Bingo");
    EXPECT_EQ(Items(List(dlg.get(), "LISTBOX2")), QStringList({"1-on fixed 8.5 x 11", "1-on fixed 8.5 x 14"}));
    EXPECT_EQ(Items(List(dlg.get(), "LISTBOX1")), QStringList({"apple", "Bingo", "Bingo 2", "Sample 1"}));
    EXPECT_TRUE(Has("dt.ntx"));
}

TEST_F(ChooserTest, BlankStampsPreselectTheLayoutStoredLast)
{
    StandardFormats();
    Layouts({Layout("First", "BI10"), Layout("Second", "BI11"), Layout("Third", "BI10")});
    auto dlg = Open("BI11", "");
    EXPECT_EQ(dlg->CFOR, QStringLiteral("BI10"));
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Third"));
}

TEST_F(ChooserTest, OpenNewCancelAndDoubleClick)
{
    StandardLayouts();
    struct Case {
        const char* action;
        int result;
        const char* fid;
        const char* lde;
    } cases[] = {
        {"PUSHBUTTON1", 1, "BI10", "Bingo"},
        {"PUSHBUTTON5", 1, "BI10", ""},
        {"PUSHBUTTON4", 0, "", ""},
        {"doubleclick", 1, "BI10", "Bingo"},
        {"none", 0, "", ""},   // closed by the system menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        OnDialog(QStringLiteral("DlgSelectLayout"), [&](DIALOGWINDOW* d) {
            const QString action = QLatin1String(c.action);
            if (action == QLatin1String("doubleclick")) {
                CONTROLEVENT e;
                e.NAME = QStringLiteral("LISTBOX1");
                e.NOTIFY = NOTIFYDOUBLECLICK;
                d->LISTBOXCLICK(e);
            } else if (action.startsWith(QLatin1String("PUSHBUTTON"))) {
                Click(d, c.action);
            }
        });
        SELECTLAYOUTINPUT in;
        in.FORMAT = QStringLiteral("BI10");
        in.LAYOUT = QStringLiteral("Bingo");
        const SELECTLAYOUTOUTCOME out = RunSelectLayout(nullptr, in);
        EXPECT_EQ(out.RESULT, c.result);
        EXPECT_EQ(out.FID, QLatin1String(c.fid));
        EXPECT_EQ(out.LDE, QLatin1String(c.lde));
        EXPECT_EQ(out.ISNEW(), c.result == 1 && !*c.lde);
        EXPECT_FALSE(out.LRNMDEL);
    }
}

TEST_F(ChooserTest, AnotherFormatRefillsTheLayoutsAndTheirButtons)
{
    Formats({Format("BI10", "1-on A"), Format("BI11", "1-on B"), Format("BI12", "1-on C")});
    Layouts({Layout("One", "BI10"), Layout("Two", "BI12"), Layout("Three", "BI12")});
    auto dlg = Open("BI10", "One");
    LISTBOX* formats = List(dlg.get(), "LISTBOX2");
    const auto select = [&](int item) {
        formats->CURRENTITEMNO(item);
        CONTROLEVENT e;
        e.NAME = QStringLiteral("LISTBOX2");
        e.NOTIFY = NOTIFYSELCHANGE;
        e.ITEMNO = item;
        dlg->LISTBOXSELECT(e);
    };
    select(2);   // "1-on B": no layouts
    EXPECT_EQ(dlg->CFOR, QStringLiteral("BI11"));
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->ITEMCOUNT(), 0);
    for (const char* b : {"PUSHBUTTON1", "PUSHBUTTON2", "PUSHBUTTON3"})
        EXPECT_FALSE(Enabled(dlg.get(), b)) << b;
    EXPECT_TRUE(Enabled(dlg.get(), "PUSHBUTTON5"));
    select(3);
    EXPECT_EQ(Items(List(dlg.get(), "LISTBOX1")), QStringList({"Three", "Two"}));
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEMNO(), 1);
    for (const char* b : {"PUSHBUTTON1", "PUSHBUTTON2", "PUSHBUTTON3"})
        EXPECT_TRUE(Enabled(dlg.get(), b)) << b;
    Click(dlg.get(), "PUSHBUTTON5");
    EXPECT_EQ(dlg->OUTCOME().FID, QStringLiteral("BI12"));
    EXPECT_TRUE(dlg->OUTCOME().ISNEW());
}

TEST_F(ChooserTest, SamplesAreNeitherRenamedNorDeleted)
{
    StandardLayouts();
    for (const char* button : {"PUSHBUTTON2", "PUSHBUTTON3"}) {
        GuiTest::ClearBoxes();
        auto dlg = Open("BI10", "Sample 1");
        Click(dlg.get(), button);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("This action is not permitted"));
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QString::fromLatin1(button) == QLatin1String("PUSHBUTTON2")
                                                ? QStringLiteral("This SAMPLE layout can not be renamed.")
                                                : QStringLiteral("This SAMPLE layout can not be deleted."));
        EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONEXCLAMATION);
        EXPECT_FALSE(dlg->LRNMDEL);
        EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Sample 1"));
    }
    EXPECT_TRUE(LayoutNames("BI10").contains(QStringLiteral("Sample 1")));
}

TEST_F(ChooserTest, RenameRefusesOnlyANameAnotherLayoutHas)
{
    struct Case {
        QString typed;
        bool accepted;
        const char* stored;   // the name stored when accepted
    } cases[] = {
        {"apple", false, ""},             // another layout's name
        {"  APPLE ", false, ""},          // the same, other capitals and blanks
        {"Bin", true, "Bin"},             // begins another name: a new name
        {"Sample", true, "Sample"},
        {"", false, ""},                  // nothing typed
        {"BINGO", true, "BINGO"},         // its own name in other capitals
        {QString(45, QLatin1Char('x')), true, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FreshFolder(c.typed.isEmpty() ? QStringLiteral("empty") : QString::number(qHash(c.typed)));
        StandardLayouts();
        GuiTest::ClearBoxes();
        OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
            Type(d, c.typed);
            Click(d, "PUSHBUTTON1");
            if (d->RESULT() != 1)
                Click(d, "PUSHBUTTON2");   // refused: give up
        });
        auto dlg = Open("BI10", "Bingo");
        ASSERT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Bingo"));
        Click(dlg.get(), "PUSHBUTTON2");
        EXPECT_EQ(dlg->LRNMDEL, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
            EXPECT_TRUE(LayoutNames("BI10").contains(QLatin1String(c.stored)));
            EXPECT_FALSE(LayoutNames("BI10").contains(QStringLiteral("Bingo")));
            EXPECT_TRUE(LayoutNames("BI10").contains(QStringLiteral("Bingo 2")));
            EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QLatin1String(c.stored));
        } else {
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Name already exists."));
            EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QStringLiteral("Please enter a different name."));
            EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONHAND);
            EXPECT_EQ(LayoutNames("BI10"), QStringList({"Bingo 2", "Bingo", "Sample 1", "apple"}));
        }
    }
}

TEST_F(ChooserTest, RenameActsOnTheShorterNameWhateverTheTableOrder)
{
    StandardLayouts();   // "Bingo 2" is stored before "Bingo"
    OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
        Type(d, QStringLiteral("Renamed"));
        Click(d, "PUSHBUTTON1");
    });
    auto dlg = Open("BI10", "Bingo");
    Click(dlg.get(), "PUSHBUTTON2");
    EXPECT_EQ(LayoutNames("BI10"), QStringList({"Bingo 2", "Renamed", "Sample 1", "apple"}));
    // Cancelling the chooser afterwards still reports the rename.
    Click(dlg.get(), "PUSHBUTTON4");
    EXPECT_EQ(dlg->OUTCOME().RESULT, 0);
    EXPECT_TRUE(dlg->OUTCOME().LRNMDEL);
}

TEST_F(ChooserTest, DeleteAsksAndRemovesOnlyTheSelectedLayout)
{
    StandardLayouts();
    // Cancel in the question: nothing changes.
    GuiTest::QueueBoxReply(BOXREPLYCANCEL);
    auto dlg = Open("BI10", "Bingo");
    Click(dlg.get(), "PUSHBUTTON3");
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Delete selected item."));
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, QStringLiteral("The selected item will be permanently deleted."));
    EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONOKAYCANCEL);
    EXPECT_FALSE(dlg->LRNMDEL);
    EXPECT_EQ(LayoutNames("BI10").size(), 4);

    // OK: the shorter name goes, the longer one stays.
    GuiTest::QueueBoxReply(BOXREPLYOK);
    Click(dlg.get(), "PUSHBUTTON3");
    EXPECT_TRUE(dlg->LRNMDEL);
    EXPECT_EQ(LayoutNames("BI10"), QStringList({"Bingo 2", "Sample 1", "apple"}));
    EXPECT_EQ(Items(List(dlg.get(), "LISTBOX1")), QStringList({"apple", "Bingo 2", "Sample 1"}));
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEMNO(), 1);
    // Shared, the table is not packed: the record stays, deleted and hidden.
    EXPECT_EQ(PhysicalRecords(), 6);
}

TEST_F(ChooserTest, DeletingTheLastLayoutLeavesNewAndCancel)
{
    StandardFormats();
    Layouts({Layout("Only", "BI11"), Layout("Other", "BI10")});
    GuiTest::QueueBoxReply(BOXREPLYOK);
    auto dlg = Open("BI11", "Only");
    Click(dlg.get(), "PUSHBUTTON3");
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->ITEMCOUNT(), 0);
    for (const char* b : {"PUSHBUTTON1", "PUSHBUTTON2", "PUSHBUTTON3"})
        EXPECT_FALSE(Enabled(dlg.get(), b)) << b;
    EXPECT_TRUE(Enabled(dlg.get(), "PUSHBUTTON5"));
    EXPECT_TRUE(Enabled(dlg.get(), "PUSHBUTTON4"));
    // The layouts table is shared among workstations: the record stays,
    // deleted and hidden, for everybody.
    EXPECT_EQ(PhysicalRecords(), 2);
    EXPECT_EQ(LayoutNames(), QStringList({"Other"}));
    auto again = Open("BI11", "Only");
    EXPECT_EQ(List(again.get(), "LISTBOX1")->ITEMCOUNT(), 0);
}

TEST_F(ChooserTest, ALockedLayoutWaitsForTheOperator)
{
    StandardLayouts();
    // Another workstation's layout window holds the record of "Bingo".
    LAYOUTS other(std::nullopt, true, false);
    ASSERT_TRUE(LocateLayoutExact(other, QStringLiteral("BI10"), QStringLiteral("Bingo")));
    ASSERT_TRUE(other.RLOCK());

    OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
        Type(d, QStringLiteral("Renamed"));
        Click(d, "PUSHBUTTON1");
    });
    auto dlg = Open("BI10", "Bingo");
    // Retry twice, then give up.
    GuiTest::QueueBoxReply(BOXREPLYRETRY);
    GuiTest::QueueBoxReply(BOXREPLYRETRY);
    GuiTest::QueueBoxReply(BOXREPLYCANCEL);
    Click(dlg.get(), "PUSHBUTTON2");
    ASSERT_EQ(GuiTest::Boxes().size(), 3);
    for (const auto& box : GuiTest::Boxes()) {
        EXPECT_EQ(box.TITLE, QStringLiteral("Network lock unattainable"));
        EXPECT_EQ(box.TEXT, QStringLiteral("Record can not be renamed at this time."));
        EXPECT_EQ(box.BUTTONS, BUTTONRETRYCANCEL);
    }
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYOK);   // the delete question
    Click(dlg.get(), "PUSHBUTTON3");      // then the lock box, cancelled
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes()[1].TEXT, QStringLiteral("Record can not be deleted at this time."));
    EXPECT_FALSE(dlg->LRNMDEL);
    EXPECT_TRUE(LayoutNames("BI10").contains(QStringLiteral("Bingo")));

    // Once the other side has closed, the rename goes through.
    other.CLOSE();
    GuiTest::ClearBoxes();
    Click(dlg.get(), "PUSHBUTTON2");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_TRUE(dlg->LRNMDEL);
    EXPECT_TRUE(LayoutNames("BI10").contains(QStringLiteral("Renamed")));
}

// Another workstation writes layout.dbf past the wait (it holds the table's
// writer lock): Rename and Delete each tell it in one box of their own, once
// the table is closed, and write nothing, then or later.
TEST_F(ChooserTest, ARenameOrDeleteThatGaveUpTellsOnceAndWritesNothing)
{
    StandardLayouts();
    const QByteArray before = [&] {
        QFile f(P("layout.dbf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    WriterElsewhere other(P("layout.dbf"));
    ASSERT_TRUE(other.held());

    OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
        Type(d, QStringLiteral("Renamed"));
        Click(d, "PUSHBUTTON1");
    });
    auto dlg = Open("BI10", "Bingo");
    Click(dlg.get(), "PUSHBUTTON2");
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Layout not renamed"));
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(QStringLiteral("layout.dbf is being changed at another workstation")))
        << GuiTest::Boxes()[0].TEXT.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(dlg->LRNMDEL);
    EXPECT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM().trimmed(), QStringLiteral("Bingo"));

    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYOK);   // the delete question
    Click(dlg.get(), "PUSHBUTTON3");
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes()[1].TITLE, QStringLiteral("Layout not deleted"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(dlg->LRNMDEL);

    // The other workstation lets go; the chooser reads and closes the table
    // again: nothing of either change is written.
    other.letGo();
    Click(dlg.get(), "PUSHBUTTON4");
    dlg.reset();
    QFile f(P("layout.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(LayoutNames("BI10").contains(QStringLiteral("Bingo")));
    EXPECT_EQ(GuiTest::Boxes().size(), 2);
}

// A damaged layouts table is told once by each opening of the chooser, in
// one box and one entry of the error log, though its lists read the table
// several times; the next opening tells it again.
TEST_F(ChooserTest, ADamagedLayoutsTableIsToldOncePerOpening)
{
    for (const LAYOUTSTABLEDAMAGE& d : kLayoutsTableDamages) {
        SCOPED_TRACE(d.NAME);
        FreshFolder(QString::fromLatin1(d.NAME).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')));
        StandardLayouts();
        d.DO(root + QLatin1Char('/'));
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            errors.clear();
            GuiTest::ClearBoxes();
            const int logged = ErrorLogEntries(dir.path() + QLatin1Char('/'));
            SELECTLAYOUTINPUT in;
            in.FORMAT = QStringLiteral("BI10");
            EXPECT_EQ(RunSelectLayout(nullptr, in).RESULT, 0);
            QStringList told = errors;
            for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
                told << b.TITLE + QLatin1Char('|') + b.TEXT;
            ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains(QStringLiteral("layout.db"))) << told[0].toStdString();
            EXPECT_EQ(ErrorLogEntries(dir.path() + QLatin1Char('/')) - logged, 1);
        }
    }
}

} // namespace
