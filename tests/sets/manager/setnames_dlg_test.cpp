// The name checks of the set manager and of the copy's dialog are for the
// user's convenience: a name another workstation gave a set after the list
// was read is refused by the add and the rename themselves, with the
// duplicate message and nothing written; a check that cannot read bsets.dbf
// refuses with its cause and writes nothing, never taking the name for free
// or the set for one that is not Standard.
#include "fixture.h"
#include "sets/core/otherworkstation.h"

#include <QFile>

#include <optional>

using SetNamesDialogTest = SetManagerTest;

// Another workstation adds "Birds" while this set manager is open with the
// list it read before: "&Add New" and "&Rename" to "birds" pass the dialog
// (the list does not hold it) and are refused by the writes, which look for
// the name themselves. One set bears the name.
TEST_F(SetNamesDialogTest, ANameGivenElsewhereAfterTheListWasReadIsRefusedByTheWrite)
{
    const struct {
        const char* NAME;
        const char* BUTTON;
        const char* TOLD;   // title|text of the one box
    } cases[] = {
        {"add new", "PUSHBUTTON5",
         "Set not added|A set with that name already exists. The new set was not added; nothing was written to "
         "bsets.dbf."},
        {"rename", "PUSHBUTTON3",
         "Set not renamed|A set with that name already exists. The set keeps its name; nothing was written to "
         "bsets.dbf."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        MakeLayouts({"Animals"});
        GuiTest::ClearBoxes();
        shown.clear();
        QByteArray dbf, dbt, lay;
        Script({Manager([&](SELECTSET* d) {
                    Pick(d, 1);   // "Animals"
                    QString told;
                    ASSERT_TRUE(::ADDSET("Birds", TEXTONLY, &told)) << told.toStdString();
                    dbf = Bytes("bsets.dbf");
                    dbt = Bytes("bsets.dbt");
                    lay = Bytes("layout.dbf");
                    EXPECT_EQ(d->LISTNAMES().size(), 2);
                    Click(d, c.BUTTON);
                    Click(d, "PUSHBUTTON2");
                }),
                Name("birds")});
        const SETCHOICE got = CHOOSESET(nullptr, "Animals");
        EXPECT_FALSE(got.CHOSEN);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ((GuiTest::Boxes()[0].TITLE + "|" + GuiTest::Boxes()[0].TEXT).toStdString(), c.TOLD);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
        EXPECT_EQ(Bytes("layout.dbf"), lay);
        EXPECT_EQ(GETSET("Birds").FOUND, 5);
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
    }
}

// The set manager's "&Rename" and "&Delete" cannot tell whether the set is
// a Standard set (its column 1 record cannot be read, or a delete elsewhere
// holds bsets.dbf past the wait): each refuses, naming the cause, asks
// nothing more and writes nothing.
TEST_F(SetNamesDialogTest, AStandardMarkThatCannotBeReadRefusesTheRenameAndTheDelete)
{
    const struct {
        const char* NAME;
        const char* CAUSE;
    } faults[] = {
        {"column 1 of the set cannot be read", "Input/output error"},
        {"a delete elsewhere holds bsets.dbf past the wait", "deleting a set"},
    };
    const struct {
        const char* NAME;
        const char* BUTTON;
        const char* TITLE;
        const char* TEXT;
    } commands[] = {
        {"rename", "PUSHBUTTON3", "Set not renamed",
         "Whether this set is a Standard set could not be told from bsets.dbf; the set keeps its name."},
        {"delete", "PUSHBUTTON4", "Set not deleted",
         "Whether this set is a Standard set could not be told from bsets.dbf; nothing was deleted."},
    };
    for (const auto& f : faults) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(f.NAME) + ": " + c.NAME);
            MakeSets({SetRecords("Numbers (default)", {}, {{"SETX", "1"}}), SetRecords("Animals")});
            MakeLayouts({"Animals"});
            GuiTest::ClearBoxes();
            shown.clear();
            errors.clear();
            SetsTableUnread unread;
            QList<QByteArray> before;
            Script({Manager([&](SELECTSET* d) {
                Pick(d, 1);   // "Animals"
                if (std::string(f.CAUSE) == "Input/output error")
                    ASSERT_TRUE(unread.FailRecord(root, 6));
                else
                    ASSERT_TRUE(unread.HoldDeleting(root));
                before = Tables();
                Click(d, c.BUTTON);
                Click(d, "PUSHBUTTON2");
            })});
            CHOOSESET(nullptr, "Animals");
            EXPECT_TRUE(unread.Lift()) << "the fault was never met: the test proves nothing";
            EXPECT_EQ(shown, QStringList{"Select bingo set"});
            ASSERT_EQ(GuiTest::Boxes().size(), 1);
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, c.TITLE);
            EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.startsWith(c.TEXT)) << GuiTest::Boxes()[0].TEXT.toStdString();
            EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(f.CAUSE)) << GuiTest::Boxes()[0].TEXT.toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
            EXPECT_EQ(Tables(), before);
            EXPECT_EQ(GETSET("Animals").FOUND, 5);
        }
    }
}

// The copy's name dialog cannot tell whether the typed name is free: it
// says so with the cause and stays open; the name is not taken.
TEST_F(SetNamesDialogTest, ACopysNameThatCannotBeCheckedIsNotTaken)
{
    const struct {
        const char* NAME;
        const char* CAUSE;
    } cases[] = {
        {"bsets.dbf missing", "bsets.dbf"},
        {"a record that cannot be read", "Input/output error"},
        {"a delete elsewhere holds bsets.dbf past the wait", "deleting a set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        shown.clear();
        errors.clear();
        SetsTableUnread unread;
        if (std::string(c.NAME) == "bsets.dbf missing") {
            ASSERT_TRUE(QFile::remove(root + "bsets.dbf"));
        } else if (std::string(c.CAUSE) == "Input/output error") {
            ASSERT_TRUE(unread.FailRecord(root, 8));
        } else {
            ASSERT_TRUE(unread.HoldDeleting(root));
        }
        bool stayedOpen = false;
        Script({[&](DIALOGWINDOW* d) {
            Type(d, "Beasts");
            Click(d, "PUSHBUTTON1");
            stayedOpen = d->RESULT() != 1;
            if (stayedOpen)
                Click(d, "PUSHBUTTON2");
        }});
        QString name = "untouched";
        EXPECT_FALSE(ASKNEWCOPYNAME(nullptr, &name));
        EXPECT_EQ(name, "untouched");
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(unread.Lift()) << "the fault was never met: the test proves nothing";
        EXPECT_EQ(GuiTest::BeepCount(), 0);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Name not checked");
        EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.startsWith("Whether a set of that name is in bsets.dbf could not be "
                                                        "told, so the name was not taken."))
            << GuiTest::Boxes()[0].TEXT.toStdString();
        EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(c.CAUSE, Qt::CaseInsensitive))
            << GuiTest::Boxes()[0].TEXT.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    }
}
