// The save-layout dialog: the name offered, the empty name, SAMPLE names,
// overwriting, and the 40-character key.
#include "fixture.h"

#include "editor/damagedlayouts.h"
#include "support/input.h"
#include "support/iofaults.h"

#include <QFile>

namespace {

class SaveDialogTest : public LayoutDialogsTest {
protected:
    void SetUp() override
    {
        LayoutDialogsTest::SetUp();
        StandardFormats();
        Layouts({Layout("Bingo 2", "BI10"), Layout("Sample 1", "BI10", -1), Layout("Mine", "BI10"),
                 Layout("Other format", "BI20"), Layout(QString(40, QLatin1Char('L')), "BI10")});
    }
    SAVELAYOUTINPUT Input(const char* layout, bool sample = false)
    {
        SAVELAYOUTINPUT in;
        in.CAPTION = QStringLiteral("Save this Bingo layout");
        in.LAYOUT = QLatin1String(layout);
        in.FORMAT = QStringLiteral("BI10");
        in.LLOCK = sample;
        return in;
    }
};

TEST_F(SaveDialogTest, TheNameFieldStartsWithTheNameUnlessASample)
{
    SAVELAYOUT user(nullptr, Input("Mine"));
    EXPECT_EQ(user.CAPTION(), QStringLiteral("Save this Bingo layout"));
    EXPECT_EQ(user.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(), QStringLiteral("Mine"));
    SAVELAYOUT sample(nullptr, Input("Sample 1", true));
    EXPECT_EQ(sample.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(), QString());
    SAVELAYOUT fresh(nullptr, Input(""));
    EXPECT_EQ(fresh.CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(), QString());
    SAVELAYOUTINPUT plain = Input("");
    plain.CAPTION.clear();
    SAVELAYOUT kept(nullptr, plain);
    EXPECT_EQ(kept.CAPTION(), QStringLiteral("Save this layout"));
}

TEST_F(SaveDialogTest, SaveChecksTheTypedName)
{
    enum Box { NONE, SAMPLE, OVERWRITE };
    struct Case {
        QString typed;
        int reply;            // the answer to the overwrite question
        int result;           // 1 ended, -1 still open
        Box box;
        bool beep;
        const char* clay;
    } cases[] = {
        {"New name", 0, 1, NONE, false, "New name"},
        {"  Padded  ", 0, 1, NONE, false, "Padded"},
        {"Bingo", 0, 1, NONE, false, "Bingo"},                 // only the beginning of "Bingo 2"
        {"Other format", 0, 1, NONE, false, "Other format"},   // another format's name
        {"Sample 1", 0, -1, SAMPLE, false, ""},
        {"  SAMPLE 1", 0, -1, SAMPLE, false, ""},
        {"mine", BOXREPLYOK, 1, OVERWRITE, false, "mine"},
        {"Mine", BOXREPLYCANCEL, -1, OVERWRITE, false, ""},
        {"   ", 0, -1, NONE, true, ""},
        {"", 0, -1, NONE, true, ""},
        // A name longer than the field is the stored name it would become.
        {QString(44, QLatin1Char('L')), BOXREPLYOK, 1, OVERWRITE, false, "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        if (c.reply)
            GuiTest::QueueBoxReply(c.reply);
        bool ended = false;
        OnDialog(QStringLiteral("DlgSaveLayout"), [&](DIALOGWINDOW* d) {
            Type(d, c.typed);
            Click(d, "PUSHBUTTON1");
            ended = d->RESULT() == 1;
            if (!ended) {
                // Still open with the typed name: the user gives up.
                EXPECT_EQ(d->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"))->TEXTVALUE(), c.typed);
                Click(d, "PUSHBUTTON2");
            }
        });
        const SAVELAYOUTOUTCOME out = RunSaveLayout(nullptr, Input("Mine"));
        EXPECT_EQ(ended, c.result == 1);
        EXPECT_EQ(out.RESULT, c.result == 1 ? 1 : 0);
        if (c.result == 1) {
            EXPECT_EQ(out.CLAY, QLatin1String(c.clay));
        }
        EXPECT_EQ(GuiTest::BeepCount() > 0, c.beep);
        const auto boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), c.box == NONE ? 0 : 1);
        if (c.box == SAMPLE) {
            EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Name already exists as a SAMPLE."));
            EXPECT_EQ(boxes[0].TEXT, QStringLiteral("SAMPLE layout can not be overwritten."));
            EXPECT_EQ(boxes[0].ICON, BOXICONEXCLAMATION);
        } else if (c.box == OVERWRITE) {
            EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Name already exists."));
            EXPECT_EQ(boxes[0].TEXT, QStringLiteral("Existing layout will be overwritten."));
            EXPECT_EQ(boxes[0].BUTTONS, BUTTONOKAYCANCEL);
            EXPECT_EQ(boxes[0].ICON, BOXICONQUESTIONMARK);
        }
    }
}

TEST_F(SaveDialogTest, SearchesTheWindowsOwnTableObject)
{
    // The window's table object, open and locked on its own record, is the
    // one searched; the dialog opens no other.
    LAYOUTS olsv(std::nullopt, true, false);
    ASSERT_TRUE(LocateLayoutExact(olsv, QStringLiteral("BI10"), QStringLiteral("Mine")));
    ASSERT_TRUE(olsv.RLOCK());
    SAVELAYOUTINPUT in = Input("Mine");
    in.OLSV = &olsv;
    GuiTest::QueueBoxReply(BOXREPLYOK);
    OnDialog(QStringLiteral("DlgSaveLayout"), [&](DIALOGWINDOW* d) { Click(d, "PUSHBUTTON1"); });
    const SAVELAYOUTOUTCOME out = RunSaveLayout(nullptr, in);
    EXPECT_TRUE(out.ACCEPTED());
    EXPECT_EQ(out.CLAY, QStringLiteral("Mine"));
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Name already exists."));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SaveDialogTest, ReturnInTheNameFieldPressesSave)
{
    // "&Save" is the default button: Return saves under the typed name, and
    // runs the same checks as a click.
    const struct {
        const char* typed;
        int result;
        const char* clay;
        int boxes;
    } cases[] = {
        {"Evening game", 1, "Evening game", 0},
        {"Sample 1", 0, "", 1},   // refused, then cancelled
    };
    for (const auto& c : cases) {
        GuiTest::ClearBoxes();
        OnDialog(QStringLiteral("DlgSaveLayout"), [&](DIALOGWINDOW* d) {
            CONTROL* edit = d->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
            ASSERT_NE(edit, nullptr);
            edit->TEXTVALUE(QString::fromLatin1(c.typed));
            PressReturn(edit);
            if (d->RESULT() != 1)
                Click(d, "PUSHBUTTON2");
        });
        const SAVELAYOUTOUTCOME out = RunSaveLayout(nullptr, Input(""));
        EXPECT_EQ(out.RESULT, c.result) << c.typed;
        EXPECT_EQ(out.CLAY, QString::fromLatin1(c.clay)) << c.typed;
        EXPECT_EQ(GuiTest::Boxes().size(), c.boxes) << c.typed;
    }
}

// The answer names what the user was asked about: the record of the name
// to overwrite (the one in the typed letter case first), none for a new name.
TEST_F(SaveDialogTest, TheAnswerNamesTheRecordAskedAbout)
{
    Layouts({Layout("Bingo 2", "BI10"), Layout("MINE", "BI10"), Layout("Mine", "BI10"), Layout("Other", "BI20")});
    const struct {
        const char* TYPED;
        int RECNO;
    } cases[] = {{"Mine", 3}, {"mine", 2}, {"MINE", 2}, {"bingo 2", 1}, {"Other", 0}, {"New", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TYPED);
        GuiTest::ClearBoxes();
        GuiTest::QueueBoxReply(BOXREPLYOK);
        OnDialog(QStringLiteral("DlgSaveLayout"), [&](DIALOGWINDOW* d) {
            Type(d, QLatin1String(c.TYPED));
            Click(d, "PUSHBUTTON1");
        });
        const SAVELAYOUTOUTCOME out = RunSaveLayout(nullptr, Input(""));
        ASSERT_TRUE(out.ACCEPTED());
        EXPECT_EQ(out.RECNO, c.RECNO);
        EXPECT_EQ(GuiTest::Boxes().size(), c.RECNO ? 1 : 0);
    }
}

// A row of layout.dbf that the dialog cannot read may hold the typed name
// (a SAMPLE's, or another layout's that a save would write over unasked),
// and so may rows past the end of a walk cut short (the record count not
// read again): the name is refused with the file and the cause, and the
// dialog stays open.
TEST_F(SaveDialogTest, ANameCheckedAgainstRowsNotAllReadIsRefused)
{
    const auto [header, length] = HeaderAndRecordLength(P("layout.dbf"));
    ASSERT_GT(length, 0);
    // "Sample 1" (record 2) read from the file (its flag byte marked).
    {
        QFile f(P("layout.dbf"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(header + length);
        f.write("#", 1);
    }
    const struct {
        const char* NAME;
        const char* TYPED;
        size_t LENGTH;
        off_t OFFSET;
        const char* CAUSE;
    } cases[] = {
        {"the SAMPLE's row, its name typed", "Sample 1", size_t(length), off_t(header + length), "Input/output error"},
        {"the SAMPLE's row, another name typed", "Mine", size_t(length), off_t(header + length), "Input/output error"},
        {"the record count at the end", "Brand new", 4, 4, "cannot read the record count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        GuiTest::ClearBoxes();
        errors.clear();
        GuiTest::QueueBoxReply(BOXREPLYOK);   // were the overwrite asked
        bool ended = true;
        int failed = 0;
        OnDialog(QStringLiteral("DlgSaveLayout"), [&](DIALOGWINDOW* d) {
            Type(d, QLatin1String(c.TYPED));
            {
                const iofaults::FailingRead fails("layout.dbf", c.LENGTH, c.OFFSET);
                Click(d, "PUSHBUTTON1");
                failed = fails.failed();
            }
            ended = d->RESULT() == 1;
            if (!ended)
                Click(d, "PUSHBUTTON2");
        });
        const SAVELAYOUTOUTCOME out = RunSaveLayout(nullptr, Input("Mine"));
        ASSERT_GT(failed, 0) << "nothing was read there: the test proves nothing";
        EXPECT_FALSE(ended);
        EXPECT_FALSE(out.ACCEPTED());
        const auto boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].TITLE, QStringLiteral("Layout not saved"));
        EXPECT_TRUE(boxes[0].TEXT.contains(QStringLiteral("could not all be read"))) << boxes[0].TEXT.toStdString();
        EXPECT_TRUE(boxes[0].TEXT.contains(QStringLiteral("layout.dbf"))) << boxes[0].TEXT.toStdString();
        EXPECT_TRUE(boxes[0].TEXT.contains(QLatin1String(c.CAUSE))) << boxes[0].TEXT.toStdString();
    }
}

} // namespace
