// A text far longer than a rich-edit control can show: an editable control
// without a scroll bar holds a copy of the text's start with every line it
// shows, sized anew with the control; a read-only page or one with a scroll
// bar holds the whole text; the document keeps the whole text throughout.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <memory>

namespace {

QString LongRun() { return QString(200000, QLatin1Char('x')); }

class RichPartial : public RichOwnerTest {
protected:
    QSize OwnerSize() const override { return QSize(700, 600); }
    RICHEDIT* Make(QSize size)
    {
        auto* r = new RICHEDIT(owner.get(), 4001 + made++, QPoint(10, 10), size);
        r->SCROLLBARS(false, false);
        r->SHOW();
        return r;
    }
    int made = 0;
};

}  // namespace

TEST_F(RichPartial, AControlHoldsWhatItShowsAndMoreWhenItGrows)
{
    RICHEDIT* r = Make(QSize(200, 60));
    r->VALUE(LongRun());
    ASSERT_TRUE(r->ISPARTIAL());
    EXPECT_EQ(r->TEXTLENGTH(), 200000);
    const int small = r->SHOWNLENGTH();
    EXPECT_LE(small, 10000);
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document()->characterCount() - 1, small);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(r->ISREADONLY());

    r->SIZE(QSize(600, 500));
    EXPECT_TRUE(r->ISPARTIAL());
    EXPECT_GT(r->SHOWNLENGTH(), small);
    EXPECT_LT(r->SHOWNLENGTH(), 200000);
    r->SIZE(QSize(200, 60));
    EXPECT_EQ(r->SHOWNLENGTH(), small);
    // Untouched, the text is handed back as given.
    EXPECT_EQ(r->VALUE(), LongRun());
    EXPECT_EQ(r->TEXTVALUE(), LongRun());
}

TEST_F(RichPartial, AReadOnlyPageOrOneWithAScrollBarHoldsTheWholeText)
{
    struct CASE {
        const char* NAME;
        bool READONLY, SCROLL;
    };
    for (const CASE& c : {CASE{"read-only", true, false}, CASE{"scroll bar", false, true}}) {
        SCOPED_TRACE(c.NAME);
        RICHEDIT* r = Make(QSize(200, 60));
        r->READONLY(c.READONLY);
        r->SCROLLBARS(false, c.SCROLL);
        r->VALUE(QStringLiteral("word ").repeated(5000));
        EXPECT_FALSE(r->ISPARTIAL());
        EXPECT_EQ(r->SHOWNLENGTH(), r->TEXTLENGTH());
        // And a control shown in part holds the whole text once it becomes so.
        RICHEDIT* p = Make(QSize(200, 60));
        p->VALUE(QStringLiteral("word ").repeated(5000));
        ASSERT_TRUE(p->ISPARTIAL());
        if (c.READONLY)
            p->READONLY(true);
        else
            p->SCROLLBARS(false, true);
        EXPECT_FALSE(p->ISPARTIAL());
        EXPECT_EQ(p->SHOWNLENGTH(), p->TEXTLENGTH());
    }
}

// A short text is shown whole, as always; a long one that replaces it is
// shown in part, and a short one after that whole again.
TEST_F(RichPartial, EachAssignmentShowsTheTextAnew)
{
    RICHEDIT* r = Make(QSize(200, 60));
    r->VALUE(QStringLiteral("Grand Prize Bingo"));
    EXPECT_FALSE(r->ISPARTIAL());
    r->VALUE(LongRun());
    EXPECT_TRUE(r->ISPARTIAL());
    r->TEXTVALUE(QStringLiteral("Short again"));
    EXPECT_FALSE(r->ISPARTIAL());
    EXPECT_EQ(r->TEXTVALUE(), QStringLiteral("Short again"));
    EXPECT_FALSE(qobject_cast<QTextEdit*>(WindowWidget(r))->isReadOnly());
}
