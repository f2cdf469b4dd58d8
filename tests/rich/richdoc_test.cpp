// The rich text without a window (RICHDOC): it keeps an assigned text byte
// for byte, draws exactly as a rich-edit control holding the same text, and
// a control can show and edit one it is handed, which then holds what the
// user typed.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include <memory>

namespace {

QString DocSample() { return QString::fromLatin1(ReadFileBytes(CorpusDir() + "/richedit_layout.rtf")); }

// What FORMATRANGE draws into a white picture of 96 dpi (rect in twips).
template <typename RANGE>
QImage Drawn(RANGE&& formatRange, QRect twips = QRect(150, 150, 5200, 3800))
{
    QImage img = WhitePicture(QSize(400, 300));
    DC dc(&img);
    formatRange(dc, twips);
    dc.End();
    return img;
}

// A new field's starting format: Arial 10 black, no effects.
CHARFORMAT StartFormat()
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE | CFM_COLOR | CFM_FACE
              | CFM_OFFSET | CFM_CHARSET;
    cf.yHeight = 200;
    cf.crTextColor = RGBCOLOR(0, 0, 0);
    cf.szFaceName = QStringLiteral("Arial");
    return cf;
}

class RichDocTest : public RichOwnerTest {
protected:
    RICHEDIT* Control()
    {
        auto* r = new RICHEDIT(owner.get(), 4001, QPoint(10, 10), QSize(300, 200));
        r->SHOW();
        return r;
    }
    void Type(RICHEDIT* r, const QString& text)
    {
        auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
};

} // namespace

TEST_F(RichDocTest, AnAssignedTextComesBackByteForByteUntilTheTextChanges)
{
    const QString sample = DocSample();
    ASSERT_TRUE(sample.startsWith("{\\rtf1"));
    RICHDOC doc;
    doc.VALUE(sample);
    EXPECT_TRUE(doc.LASTREAD().ok);
    EXPECT_FALSE(doc.ISMODIFIED());
    EXPECT_EQ(doc.VALUE(), sample);
    // The same text in a control gives the same plain text and length.
    RICHEDIT* r = Control();
    r->VALUE(sample);
    EXPECT_EQ(doc.TEXTVALUE(), r->TEXTVALUE());
    EXPECT_EQ(doc.TEXTLENGTH(), r->TEXTLENGTH());
    EXPECT_GT(doc.TEXTLENGTH(), 0);
    // A change: the document writes itself, as the control does.
    doc.SETALIGNMENT(PFA_CENTER);
    r->SELECTALL();
    r->ALIGNMENT(PFA_CENTER);
    EXPECT_TRUE(doc.ISMODIFIED());
    EXPECT_NE(doc.VALUE(), sample);
    EXPECT_EQ(doc.VALUE(), r->VALUE());
    // Unreadable rich text is kept as its text.
    QString bad = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i <= RtfMaxParagraphs; ++i)
        bad += QStringLiteral("\\par ");
    bad += QLatin1Char('}');
    doc.VALUE(bad);
    EXPECT_FALSE(doc.LASTREAD().ok);
    EXPECT_EQ(doc.VALUE(), bad);
}

// A window-free document formatted as a new field (alignment, then the
// starting format) and given its text holds and draws what a control built
// the same way holds and draws.
TEST_F(RichDocTest, ADocumentFormattedAsAControlHoldsAndDrawsTheSame)
{
    struct CASE {
        const char* NAME;
        int ALIGN;         // 0: none given
        QString TEXT;
    };
    const CASE cases[] = {
        {"rich text", 0, DocSample()},
        {"rich text, centred field", PFA_CENTER, DocSample()},
        {"plain text, right", PFA_RIGHT, QStringLiteral("Card No.\r\nSecond line")},
        {"plain text, left", 0, QStringLiteral("Good luck")},
        {"empty, centred", PFA_CENTER, QString()},
        {"a word longer than the line", 0, QStringLiteral("Congratulations") + QString(60, QLatin1Char('X')) + QStringLiteral(" end")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        RICHEDIT* r = Control();
        if (c.ALIGN)
            r->ALIGNMENT(c.ALIGN);
        r->SETCHARFORMAT(StartFormat(), SCF_SELECTION | SCF_WORD);
        r->VALUE(c.TEXT);
        RICHDOC doc;
        if (c.ALIGN)
            doc.SETALIGNMENT(c.ALIGN);
        doc.SETINSERTIONFORMAT(StartFormat());
        doc.VALUE(c.TEXT);
        EXPECT_EQ(doc.VALUE(), r->VALUE());
        EXPECT_EQ(doc.TEXTVALUE(), r->TEXTVALUE());
        int bottomDoc = -1, bottomControl = -2;
        const QImage mine = Drawn([&](DC& dc, QRect t) { doc.FORMATRANGE(dc, t, 0, -1, true, &bottomDoc); });
        const QImage theirs = Drawn([&](DC& dc, QRect t) { r->FORMATRANGE(dc, t, 0, -1, true, &bottomControl); });
        EXPECT_EQ(bottomDoc, bottomControl);
        EXPECT_TRUE(mine == theirs);
        // Typed text takes the same format in both.
        r->SETSELECTION(-1, -1);
        Type(r, QStringLiteral("xy"));
        RICHEDIT* view = Control();
        auto shared = std::make_shared<RICHDOC>();
        if (c.ALIGN)
            shared->SETALIGNMENT(c.ALIGN);
        shared->SETINSERTIONFORMAT(StartFormat());
        shared->VALUE(c.TEXT);
        view->VIEWDOCUMENT(shared);
        view->SETSELECTION(-1, -1);
        Type(view, QStringLiteral("xy"));
        EXPECT_EQ(shared->VALUE(), r->VALUE());
        r->DESTROY();
        view->DESTROY();
    }
}

TEST_F(RichDocTest, AControlShowsAndEditsTheDocumentItIsHanded)
{
    auto doc = std::make_shared<RICHDOC>();
    doc->VALUE(DocSample());
    RICHEDIT* r = Control();
    const auto own = r->DOCUMENT();
    ASSERT_NE(own, nullptr);
    r->VIEWDOCUMENT(nullptr);   // refused
    EXPECT_EQ(r->DOCUMENT(), own);
    r->VIEWDOCUMENT(doc);
    EXPECT_EQ(r->DOCUMENT(), doc);
    EXPECT_EQ(r->VALUE(), DocSample());
    EXPECT_EQ(r->TEXTVALUE(), doc->TEXTVALUE());
    // The control's drawing is the document's.
    EXPECT_TRUE(Drawn([&](DC& dc, QRect t) { r->FORMATRANGE(dc, t); }) ==
                Drawn([&](DC& dc, QRect t) { doc->FORMATRANGE(dc, t); }));
    // Typing goes into the document; undoing it gives the assigned text back.
    r->SETSELECTION(0, 0);
    Type(r, QStringLiteral("Hi "));
    EXPECT_TRUE(doc->ISMODIFIED());
    EXPECT_TRUE(doc->TEXTVALUE().startsWith(QLatin1String("Hi ")));
    EXPECT_EQ(r->VALUE(), doc->VALUE());
    while (r->CANUNDO())
        r->UNDO();
    EXPECT_EQ(doc->VALUE(), DocSample());
    // An assignment to the document shows in the control, and the other way.
    doc->VALUE(QStringLiteral("plain"));
    EXPECT_EQ(r->TEXTVALUE(), QStringLiteral("plain"));
    r->VALUE(QStringLiteral("from the control"));
    EXPECT_EQ(doc->TEXTVALUE(), QStringLiteral("from the control"));
    // The document outlives the control that showed it.
    r->DESTROY();
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->TEXTVALUE(), QStringLiteral("from the control"));
    doc->VALUE(DocSample());
    EXPECT_EQ(doc->VALUE(), DocSample());
}
