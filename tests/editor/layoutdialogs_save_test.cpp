// The save-layout dialog: the name offered, the empty name, SAMPLE names,
// overwriting, and the 40-character key.
#include "fixture.h"

#include "support/input.h"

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

} // namespace
