// The set in use by a layout window: loading the layout's set, and the set
// command through the set manager, which binds complete sets and sets of 52
// boxes and refuses the others, keeping the set it had.
#include "fixture.h"

#include "render/card_grid.h"
#include "sets/core/fixture.h"
#include "sets/setmanager_dlg.h"
#include "support/layoutsession.h"

#include <vector>

namespace {

class SetInUseTest : public BingoTest {
protected:
    void SetUp() override
    {
        BingoTest::SetUp();
        std::vector<Fields> all;
        auto add = [&all](const std::vector<Fields>& recs) { all.insert(all.end(), recs.begin(), recs.end()); };
        add(SetRecords("Numbers (default)"));
        Fields animals;
        for (int i = 1; i <= 15; ++i)
            animals["TT" + QString::number(i)] = QStringLiteral("Animal %1").arg(i);
        add(SetRecords("Animals", {}, animals));
        add(SetRecords("Short", {}, {{"XSIZ", 52}}));
        // Items 3 and 4 of column 1 have neither a text nor a picture.
        add(SetRecords("Gappy", {}, {{"TT3", QString()}, {"TT4", QString()}}));
        // Column 4 has no record.
        std::vector<Fields> broken = SetRecords("Broken");
        broken.erase(broken.begin() + 3);
        add(broken);
        MakeTable(P("bsets.dbf"), BsetsStructure(), all);
    }

    // The next set manager picks the set of that name and presses "&Select"
    // (an empty name: "&Cancel and Return").
    void Pick(const QString& name)
    {
        GuiTest::SetModalHandler([this, name](DIALOGWINDOW* d) {
            auto* manager = dynamic_cast<SELECTSET*>(d);
            if (!manager)
                return;
            managerCurrent = manager->SID.trimmed();
            if (name.isEmpty()) {
                manager->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON2"))->CLICK();
                return;
            }
            const QStringList names = manager->LISTNAMES();
            for (int i = 0; i < names.size(); ++i) {
                if (names.at(i).trimmed() == name) {
                    manager->OLIST->CURRENTITEMNO(i + 1);
                    manager->LISTBOXSELECT(
                        CONTROLEVENT{manager->OLIST, 100, QStringLiteral("LISTBOX1"), NOTIFYSELCHANGE, i + 1});
                }
            }
            manager->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
        });
    }
    BCONTROL* Grid(BINGO* w) const
    {
        for (int n = 1; n <= 42; ++n)
            if (auto* g = dynamic_cast<BCONTROL*>(w->CONTROLOF(n)))
                return g;
        return nullptr;
    }
    // Closes the window without its chooser coming back.
    void CloseQuietly(BINGO* w)
    {
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        w->CLOSE();
        shell->LQUITING = false;
    }
    QString managerCurrent;
};

// Each choice in turn: what the window binds, what the grids deal from, and
// what the print dialog will read.
TEST_F(SetInUseTest, TheSetCommandBindsUsableSetsAndRefusesTheOthers)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Numbers (default)"));
    EXPECT_TRUE(w->MODEL().LSETCOMPLETE);
    ASSERT_NE(Grid(w), nullptr);

    struct CASE {
        const char* pick;
        bool taken;
        const char* csetn;         // the set bound afterwards
        bool complete;
        int boxes;
        const char* firstItem;     // text of column 1's first item afterwards
    } cases[] = {
        {"Animals", true, "Animals", true, 0, "Animal 1"},
        {"Short", true, "Short", false, 52, "1"},
        // The set of 52 boxes loaded before does not let an incomplete set in.
        {"Gappy", false, "Short", false, 52, "1"},
        {"Broken", false, "Short", false, 52, "1"},
        // A complete set after the set of 52 boxes: nothing of it stays.
        {"Animals", true, "Animals", true, 0, "Animal 1"},
        {"Numbers (default)", true, "Numbers (default)", true, 0, "1"},
    };
    for (const CASE& c : cases) {
        const QString name = QString::fromLatin1(c.pick);
        SCOPED_TRACE(c.pick);
        Pick(name);
        GuiTest::ClearBoxes();
        const WINDOWREF before = Grid(w);
        LayoutTesting::MarkUnchanged(w);
        w->LSETCHANGE(false);
        const QString previous = w->MODEL().CSETN;
        EXPECT_EQ(w->SELECTSET(), c.taken);
        EXPECT_EQ(managerCurrent, previous);
        EXPECT_TRUE(w->LSETCHANGE());
        EXPECT_EQ(w->MODEL().CSETN, QString::fromLatin1(c.csetn));
        EXPECT_EQ(w->MODEL().LSETCOMPLETE, c.complete);
        EXPECT_EQ(w->MODEL().NSETBOXES, c.boxes);
        ASSERT_FALSE(w->ACOL(1).isEmpty());
        EXPECT_EQ(w->ACOL(1).first().TEXT, QString::fromLatin1(c.firstItem));
        EXPECT_EQ(w->LCHANGE(), c.taken);
        BCONTROL* after = Grid(w);
        ASSERT_NE(after, nullptr);
        // A taken set rebuilds the grids, which deal from it; a refused one
        // leaves them as they were.
        EXPECT_EQ(before.GET() == nullptr, c.taken);
        EXPECT_EQ(after->ASET.first().TEXT.startsWith(QStringLiteral("Animal")),
                  QString::fromLatin1(c.csetn) == QStringLiteral("Animals"));
        const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
        if (c.taken) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Set is not complete"));
            EXPECT_EQ(boxes[0].TEXT, QStringLiteral("The ") + name + QStringLiteral(" set is incomplete and can not be used."));
        }
    }

    // Cancel changes nothing, the set-changed mark included.
    Pick(QString());
    w->LSETCHANGE(false);
    LayoutTesting::MarkUnchanged(w);
    EXPECT_FALSE(w->SELECTSET());
    EXPECT_FALSE(w->LSETCHANGE());
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Numbers (default)"));
}

// Choosing a set while a card grid is selected ends the selection.
TEST_F(SetInUseTest, ChoosingASetEndsTheGridSelection)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    w->SETRECT(Grid(w));
    ASSERT_TRUE(w->ORECT().has_value());
    Pick(QStringLiteral("Animals"));
    // The tool bar's command reaches the active layout window.
    EXPECT_TRUE(w->RUNCOMMAND(QStringLiteral("SELECTSET")));
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
    EXPECT_FALSE(w->ORECT().has_value());
    EXPECT_EQ(w->OSELEDIT(), nullptr);
}

// The layout's own set when it is opened: usable items in item order with
// their item numbers, the set's completeness; a name that bsets.dbf does not
// hold as written (letter case counts) leaves the set the window had.
TEST_F(SetInUseTest, OpeningALayoutBindsItsSet)
{
    const QStringList specs = {FiveKindSpecs().at(4)};
    const QStringList texts = {FiveKindTexts().at(4)};
    StoreLayout("BI50", "Gappy layout", specs, texts, "Gappy");
    StoreLayout("BI50", "Short layout", specs, texts, "  Short  ");
    StoreLayout("BI50", "Lost layout", specs, texts, "animals");
    StoreLayout("BI50", "Broken layout", specs, texts, "Broken");

    Choose(1, "BI50", "Gappy layout");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Gappy"));
    const QList<SETITEM> col = w->ACOL(1);
    ASSERT_EQ(col.size(), 13);
    EXPECT_EQ(col[2].TEXT, QStringLiteral("5"));
    EXPECT_EQ(col[2].ITEM, 5);
    EXPECT_EQ(col[2].COLUMN, 1);
    EXPECT_EQ(w->ACOL(2).size(), 15);
    EXPECT_FALSE(w->MODEL().LSETCOMPLETE);
    EXPECT_EQ(w->MODEL().NSETBOXES, 0);
    EXPECT_EQ(w->MODEL().NSETITEMS, 73);
    CloseQuietly(w);

    struct CASE {
        const char* layout;
        const char* csetn;
        bool complete;
        int boxes;
        int column4;               // items of column 4
        int items;                 // usable items of the set as read
    } cases[] = {
        {"Short layout", "Short", false, 52, 15, 75},
        // Not found as written: the window keeps "Numbers (default)".
        {"Lost layout", "animals", true, 0, 15, 75},
        // A missing column keeps what it held, and the set is incomplete:
        // it holds 60 items.
        {"Broken layout", "Broken", false, 0, 15, 60},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.layout);
        Choose(1, "BI50", c.layout);
        w = Open("OPENBINGOCUSTOM");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->MODEL().CSETN, QString::fromLatin1(c.csetn));
        EXPECT_EQ(w->MODEL().LSETCOMPLETE, c.complete);
        EXPECT_EQ(w->MODEL().NSETBOXES, c.boxes);
        EXPECT_EQ(w->ACOL(4).size(), c.column4);
        EXPECT_EQ(w->MODEL().NSETITEMS, c.items);
        EXPECT_EQ(w->ACOL(1).first().TEXT, QStringLiteral("1"));
        CloseQuietly(w);
    }
}

} // namespace

// The layout window asks for its set through the program's one set chooser,
// as the set editor and the caller do: a chooser plugged in answers in place
// of the set manager, which is not shown.
TEST_F(SetInUseTest, TheLayoutWindowAsksTheOneSetChooser)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    QStringList asked;
    TESTSEAMS::SET(SetChooser()) = [&asked](WINDOW*, const QString& current) {
        asked << current.trimmed();
        return SETCHOICE{true, QStringLiteral("Animals"), false};
    };
    int dialogs = 0;
    GuiTest::SetModalHandler([&dialogs](DIALOGWINDOW*) { ++dialogs; });
    EXPECT_TRUE(w->SELECTSET());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Numbers (default)")});
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
    EXPECT_EQ(dialogs, 0);
    TESTSEAMS::SET(SetChooser()) = [](WINDOW*, const QString&) { return SETCHOICE{}; };
    EXPECT_FALSE(w->SELECTSET());
    EXPECT_EQ(w->MODEL().CSETN, QStringLiteral("Animals"));
}
