// A rich-text field whose text is far longer than the field can show: the
// window opens with the field's control holding only what the field shows,
// an untouched text is saved as it was stored, and an edit of the field is
// asked about first, since it keeps only the text the field shows.
#include "support/seams.h"
#include "fixture.h"

#include "platform/draw/draw.h"
#include "support/input.h"
#include "support/layoutsession.h"
#include "support/scripted.h"

#include <QImage>

namespace {

QString RtfOf(const QString& body)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ") + body
         + QStringLiteral("\\par}");
}

struct LONGTEXT {
    const char* NAME;
    QString TEXT;      // as stored
};

const LONGTEXT& Case(int i)
{
    static const LONGTEXT cases[] = {
        {"rich text, one run without a space", RtfOf(QString(200000, QLatin1Char('x')))},
        {"plain text, one run without a space", QString(200000, QLatin1Char('y'))},
        {"rich text, words", RtfOf(QStringLiteral("many words ").repeated(20000))},
    };
    return cases[i];
}
constexpr int CASES = 3;

// The position after the last full line of the field's text that prints in
// a box of the control's size (at 96 dpi).
int PrintedFit(const RICHDOC& doc, QSize box)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    DC dc(&img);
    const int fits = doc.FORMATRANGE(dc, QRect(0, 0, box.width() * 15, box.height() * 15), 0, -1, false);
    dc.End();
    return fits;
}

class LongRichTextTest : public BingoTest {
protected:
    const QString spec = Spec(QStringLiteral(".RTF"), 40, 300, 200, 60, QStringLiteral("C0000000"), QLatin1Char('R'));

    MULTIRICH* OpenWith(const QString& text, BINGO** window)
    {
        DBCLOSEALL();
        MakeTable(P("layout.dbf"), LayoutsStructure(), {});
        StoreLayout("BI50", "Long", {spec}, {text});
        Choose(1, "BI50", "Long");
        BINGO* w = Open("OPENBINGOCUSTOM");
        *window = w;
        return w ? dynamic_cast<MULTIRICH*>(w->CONTROLOF(1)) : nullptr;
    }
    void Close(BINGO* w)
    {
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        w->CLOSEWINDOW();
        shell->LQUITING = false;
    }
};

// The control is given what the field shows (a few lines' worth), the text
// it shows is the start of the field's text and holds every line that
// prints, and a save writes the text back as it was stored.
TEST_F(LongRichTextTest, TheControlHoldsWhatTheFieldShowsAndTheTextIsSavedAsStored)
{
    for (int i = 0; i < CASES; ++i) {
        const LONGTEXT& c = Case(i);
        SCOPED_TRACE(c.NAME);
        BINGO* w = nullptr;
        MULTIRICH* rich = OpenWith(c.TEXT, &w);
        ASSERT_NE(rich, nullptr);
        const std::shared_ptr<RICHDOC> doc = w->MODEL().RICH(1);
        ASSERT_NE(doc, nullptr);
        EXPECT_GE(doc->TEXTLENGTH(), 200000);
        EXPECT_EQ(rich->TEXTLENGTH(), doc->TEXTLENGTH());
        EXPECT_TRUE(rich->ISPARTIAL());
        EXPECT_LE(rich->SHOWNLENGTH(), 10000) << "characters the control was given";
        rich->SELECTALL();
        const QString shown = rich->SELECTEDTEXT();
        EXPECT_EQ(shown.size(), rich->SHOWNLENGTH());
        EXPECT_TRUE(doc->TEXTVALUE().startsWith(shown));
        const int fits = PrintedFit(*doc, rich->SIZE());
        EXPECT_GT(fits, 0);
        EXPECT_LT(fits, rich->SHOWNLENGTH()) << "every printed line is in the control";

        SaveAs("Long");
        ASSERT_TRUE(w->SAVE());
        EXPECT_EQ(Stored("BI50", "Long", &LAYOUTFIELDS::OT).value(0), c.TEXT);
        EXPECT_EQ(Stored("BI50", "Long", &LAYOUTFIELDS::OB).value(0), spec);
        Close(w);
    }
}

// An edit of a field shown in part is asked about first, by a key as by a
// command: No edits nothing and the text is saved as stored; Yes keeps the
// text the control holds, edited, and says how much is dropped.
TEST_F(LongRichTextTest, AnEditOfAFieldShownInPartAsksFirstAndKeepsWhatItHolds)
{
    const QString stored = Case(0).TEXT;
    BINGO* w = nullptr;
    MULTIRICH* rich = OpenWith(stored, &w);
    ASSERT_NE(rich, nullptr);
    w->EDITFORM();
    const std::shared_ptr<RICHDOC> doc = w->MODEL().RICH(1);
    ASSERT_TRUE(rich->ISPARTIAL());
    const int whole = doc->TEXTLENGTH();
    const int held = rich->SHOWNLENGTH();
    const QString heldText = doc->TEXTVALUE().left(held);

    // No, by a key and by a command: nothing changes.
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYNO);
    PressReturn(rich);
    GuiTest::QueueBoxReply(BOXREPLYNO);
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("Big "));
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes()) {
        EXPECT_EQ(b.TITLE, QStringLiteral("Text field"));
        EXPECT_TRUE(b.TEXT.contains(QString::number(whole))) << b.TEXT.toStdString();
        EXPECT_TRUE(b.TEXT.contains(QString::number(held))) << b.TEXT.toStdString();
        EXPECT_TRUE(b.TEXT.contains(QString::number(whole - held))) << b.TEXT.toStdString();
        // What is kept holds what shows and prints only while the field keeps its size.
        EXPECT_TRUE(b.TEXT.contains(QStringLiteral("which hold all that the field shows and prints at its present size")))
            << b.TEXT.toStdString();
    }
    EXPECT_TRUE(rich->ISPARTIAL());
    EXPECT_EQ(doc->TEXTLENGTH(), whole);
    EXPECT_FALSE(doc->ISMODIFIED());
    SaveAs("Long");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI50", "Long", &LAYOUTFIELDS::OT).value(0), stored);

    // Yes: the field keeps what the control held, edited, and is whole.
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYYES);
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("Big "));
    EXPECT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_FALSE(rich->ISPARTIAL());
    EXPECT_EQ(doc->TEXTVALUE(), QStringLiteral("Big ") + heldText);
    EXPECT_EQ(rich->SHOWNLENGTH(), held + 4);
    EXPECT_TRUE(w->LCHANGE());
    // Further edits ask nothing.
    PressReturn(rich);
    EXPECT_EQ(GuiTest::Boxes().size(), 1);
    ASSERT_TRUE(w->SAVE());
    const QString saved = Stored("BI50", "Long", &LAYOUTFIELDS::OT).value(0);
    RICHDOC reread;
    reread.VALUE(saved);
    EXPECT_EQ(reread.TEXTLENGTH(), held + 5);
    EXPECT_TRUE(reread.TEXTVALUE().startsWith(QStringLiteral("Big \r\nxxx")));
    Close(w);
}

// A field of ordinary length is shown whole and edited without a question.
TEST_F(LongRichTextTest, AnOrdinaryFieldIsShownWholeAndEditedAsBefore)
{
    const QString stored = RtfOf(QStringLiteral("Grand Prize Bingo ").repeated(40));
    BINGO* w = nullptr;
    MULTIRICH* rich = OpenWith(stored, &w);
    ASSERT_NE(rich, nullptr);
    w->EDITFORM();
    EXPECT_FALSE(rich->ISPARTIAL());
    EXPECT_EQ(rich->SHOWNLENGTH(), rich->TEXTLENGTH());
    GuiTest::ClearBoxes();
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("Big "));
    PressReturn(rich);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_TRUE(w->MODEL().RICH(1)->TEXTVALUE().startsWith(QStringLiteral("Big \r\nGrand Prize")));
    Close(w);
}

} // namespace
