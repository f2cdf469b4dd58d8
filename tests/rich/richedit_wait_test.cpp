// Rich-edit controls built while the rich-text layout is held
// (RichLayoutHold), as a layout window builds its text fields only to hide
// them in its preview: a control left hidden lays nothing out, and a control
// that waited shows, edits, gives back and prints its text exactly as one
// that did not wait, whatever was asked of it while it waited.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"
#include "platform/rich/richdoc_p.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Whether Qt has laid the document out (a layout is made on first need and
// belongs to the document).
bool WaitLaidOut(const RICHDOC& doc) { return doc.docPriv()->doc.findChild<QAbstractTextDocumentLayout*>() != nullptr; }

// The document drawn as a field draws it, into a white picture of 96 dpi.
QImage WaitDrawn(const RICHDOC& doc)
{
    QImage img = WhitePicture(QSize(400, 200));
    DC dc(&img);
    DrawAsAField(doc, dc, QRect(150, 150, 4200, 2400));
    dc.End();
    return img;
}

// The starting format a layout window gives a new field (SETFONT): Arial 20
// bold, dark red.
CHARFORMAT WaitFieldFormat()
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE;
    cf.dwEffects = CFE_BOLD;
    cf.yHeight = 400;
    cf.crTextColor = RGBCOLOR(178, 34, 34);
    cf.szFaceName = QStringLiteral("Arial");
    return cf;
}

std::string WaitShow(const CHARFORMAT& c)
{
    return QStringLiteral("mask %1 effects %2 size %3 colour %4 face %5")
        .arg(c.dwMask, 0, 16)
        .arg(c.dwEffects, 0, 16)
        .arg(c.yHeight)
        .arg(c.crTextColor, 0, 16)
        .arg(c.szFaceName)
        .toStdString();
}

struct WAITCASE {
    const char* name;
    QString text;                                   // the document's text
    std::function<void(RICHEDIT*)> whileWaiting;    // asked of the control before it is shown
};

class RichWaitTest : public RichOwnerTest {
protected:
    // A control built as a layout window builds a text field (centred, the
    // field's starting format, then handed the model's document), shown and
    // hidden at once as the preview hides it; with `held`, all of that under
    // a hold.
    RICHEDIT* Field(bool held, const std::shared_ptr<RICHDOC>& doc, int id)
    {
        std::optional<RichLayoutHold> hold;
        if (held)
            hold.emplace();
        auto* r = new RICHEDIT(owner.get(), id, QPoint(10, 10), QSize(280, 120));
        r->WANTRETURN(true);
        r->ALIGNMENT(PFA_CENTER);
        r->SETCHARFORMAT(WaitFieldFormat(), SCF_SELECTION | SCF_WORD);
        r->VIEWDOCUMENT(doc);
        r->SHOW();
        r->HIDE();
        return r;
    }
    static void TypeInto(RICHEDIT* r, const QString& text)
    {
        auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
        ASSERT_NE(edit, nullptr);
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
};

TEST_F(RichWaitTest, AFieldLeftHiddenLaysNothingOutAndShownItLaysOutItsText)
{
    auto doc = std::make_shared<RICHDOC>();
    doc->VALUE(QString::fromLatin1(ReadFileBytes(CorpusDir() + "/richedit_layout.rtf")));
    RICHEDIT* r = Field(true, doc, 4001);
    EXPECT_FALSE(WaitLaidOut(*doc)) << "a hidden field that waited has laid its text out";
    // What the layout's preview and print ask of the model needs no editor.
    (void)WaitDrawn(*doc);
    EXPECT_FALSE(WaitLaidOut(*doc));
    r->SHOW();
    EXPECT_TRUE(WaitLaidOut(*doc));
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document(), &doc->docPriv()->doc);
    // Without a hold, a control is handed its document at once.
    auto other = std::make_shared<RICHDOC>();
    other->VALUE(QStringLiteral("Bingo"));
    (void)Field(false, other, 4002);
    EXPECT_TRUE(WaitLaidOut(*other));
}

// A field still shown when the hold ends has its text at once.
TEST_F(RichWaitTest, AFieldStillShownWhenTheHoldEndsHasItsText)
{
    auto doc = std::make_shared<RICHDOC>();
    doc->VALUE(QStringLiteral("Lucky seven"));
    RICHEDIT* r = nullptr;
    {
        const RichLayoutHold hold;
        r = new RICHEDIT(owner.get(), 4001, QPoint(10, 10), QSize(280, 120));
        r->VIEWDOCUMENT(doc);
        r->SHOW();
        EXPECT_FALSE(WaitLaidOut(*doc));
    }
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document(), &doc->docPriv()->doc);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Lucky seven"));
}

// Built under a hold or not, with the same calls while it waits: the same
// answers then, the same drawing, and once shown the same caret, formats,
// typed text and saved text.
TEST_F(RichWaitTest, AFieldThatWaitedActsAsOneThatDidNot)
{
    const QString rtf = QString::fromLatin1(ReadFileBytes(CorpusDir() + "/richedit_layout.rtf"));
    const WAITCASE cases[] = {
        {"an empty field", QString(), [](RICHEDIT*) {}},
        {"a plain text", QStringLiteral("Three cards - play them all!"), [](RICHEDIT*) {}},
        {"a stored rich text", rtf, [](RICHEDIT*) {}},
        {"a word longer than the field is wide",
         QStringLiteral("Supercalifragilisticexpialidociousbingoextravaganzaforthewholefamily"), [](RICHEDIT*) {}},
        {"a selection made and made italic while waiting", QStringLiteral("Good luck and have fun!"),
         [](RICHEDIT* r) {
             r->SETSELECTION(5, 9);
             CHARFORMAT cf;
             cf.dwMask = CFM_ITALIC;
             cf.dwEffects = CFE_ITALIC;
             r->SETCHARFORMAT(cf, SCF_SELECTION);
         }},
        {"the field's starting format given at the caret while waiting", QStringLiteral("Free space"),
         [](RICHEDIT* r) { r->SETCHARFORMAT(WaitFieldFormat(), SCF_SELECTION); }},
        {"right aligned and the caret put at the start while waiting", QStringLiteral("Card No."),
         [](RICHEDIT* r) {
             r->ALIGNMENT(PFA_RIGHT);
             r->SETSELECTION(0, 0);
         }},
    };
    int id = 4001;
    for (const WAITCASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<RICHDOC> docs[2];
        RICHEDIT* fields[2] = {};
        for (int k = 0; k < 2; ++k) {
            docs[k] = std::make_shared<RICHDOC>();
            if (!c.text.isEmpty())
                docs[k]->VALUE(c.text);
            fields[k] = Field(k == 1, docs[k], id++);
            c.whileWaiting(fields[k]);
        }
        RICHEDIT* plain = fields[0];
        RICHEDIT* waited = fields[1];
        auto same = [&](const char* when) {
            SCOPED_TRACE(when);
            int s0 = -1, e0 = -1, s1 = -2, e1 = -2;
            plain->GETSELECTION(&s0, &e0);
            waited->GETSELECTION(&s1, &e1);
            EXPECT_EQ(s1, s0);
            EXPECT_EQ(e1, e0);
            EXPECT_EQ(waited->HASSELECTION(), plain->HASSELECTION());
            EXPECT_EQ(waited->SELECTEDTEXT(), plain->SELECTEDTEXT());
            EXPECT_EQ(WaitShow(waited->GETCHARFORMAT(true)), WaitShow(plain->GETCHARFORMAT(true)));
            EXPECT_EQ(WaitShow(waited->GETCHARFORMAT(false)), WaitShow(plain->GETCHARFORMAT(false)));
            EXPECT_EQ(waited->GETPARAFORMAT().wAlignment, plain->GETPARAFORMAT().wAlignment);
            EXPECT_EQ(waited->VALUE(), plain->VALUE());
            EXPECT_EQ(waited->TEXTVALUE(), plain->TEXTVALUE());
            EXPECT_TRUE(WaitDrawn(*docs[1]) == WaitDrawn(*docs[0])) << "the texts print apart";
        };
        same("while waiting");
        EXPECT_FALSE(WaitLaidOut(*docs[1]));
        for (RICHEDIT* r : fields)
            r->SHOW();
        same("shown");
        for (RICHEDIT* r : fields)
            TypeInto(r, QStringLiteral("xy"));
        same("typed into");
        EXPECT_TRUE(plain->TEXTVALUE().contains(QStringLiteral("xy")));
    }
}

} // namespace
