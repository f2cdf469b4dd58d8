// The rich-edit control hands back the rich text it was given, byte for byte,
// while nothing in the text or its formats has changed; after any change it
// writes its document, keeping the tab stops, line spacing, character
// spacing, capitals and fonts the text came with.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString KeepSample() { return QString::fromLatin1(ReadFileBytes(CorpusDir() + "/richedit_layout.rtf")); }

class RichKeep : public RichOwnerTest {
protected:
    void SetUp() override
    {
        RichOwnerTest::SetUp();
        r = new RICHEDIT(owner.get(), 4001, QPoint(10, 10), QSize(300, 200));
        r->SHOW();
        edit = qobject_cast<QTextEdit*>(WindowWidget(r));
        ASSERT_NE(edit, nullptr);
    }
    void Type(const QString& text)
    {
        edit->setFocus();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &press);
    }
    RICHEDIT* r = nullptr;
    QTextEdit* edit = nullptr;
};

}  // namespace

// Loading, looking, selecting, painting, moving and sizing leave the text as
// it came; so does a change undone again.
TEST_F(RichKeep, AnUntouchedTextIsHandedBackByteForByte)
{
    const QString sample = KeepSample();
    ASSERT_TRUE(sample.startsWith("{\\rtf1"));
    r->VALUE(sample);
    ASSERT_TRUE(r->LASTREAD().ok);
    EXPECT_EQ(r->VALUE(), sample);

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"select", [&] { r->SETSELECTION(3, 12); }},
        {"read the formats", [&] { (void)r->GETCHARFORMAT(true); (void)r->GETPARAFORMAT(); (void)r->TEXTVALUE(); }},
        {"select all and copy", [&] { r->SELECTALL(); r->COPY(); }},
        {"paint", [&] {
             QImage img(400, 300, QImage::Format_RGB32);
             img.fill(Qt::white);
             DC dc(&img);
             r->FORMATRANGE(dc, QRect(0, 0, 4000, 3000));
             dc.End();
             (void)edit->grab();
         }},
        {"move and size", [&] { r->ORIGIN(QPoint(40, 60)); r->SIZE(QSize(120, 90)); QCoreApplication::processEvents(); }},
        {"look", [&] {
             r->DISABLE(); r->ENABLE(); r->HIDE(); r->SHOW();
             r->TRANSPARENTSTYLE(true); r->BACKGROUND(10, 20, 30); r->CLIENTEDGE(false);
             r->READONLY(true); r->READONLY(false); r->WORDWRAP(false); r->WORDWRAP(true);
         }},
        {"the widget's font changes", [&] { QFont f = edit->font(); f.setPointSize(17); edit->setFont(f); }},
        {"the caret moves", [&] { Type(QString()); Key(Qt::Key_Right); Key(Qt::Key_End); Key(Qt::Key_Home); }},
        {"the insertion format alone", [&] {
             r->SETSELECTION(4, 4);
             CHARFORMAT cf;
             cf.dwMask = CFM_BOLD;
             cf.dwEffects = CFE_BOLD;
             r->SETCHARFORMAT(cf, SCF_SELECTION);
         }},
        {"typing undone", [&] { r->SETSELECTION(2, 2); Type("xyz"); while (r->CANUNDO()) r->UNDO(); }},
        {"a format undone", [&] {
             r->SETSELECTION(0, 4);
             CHARFORMAT cf;
             cf.dwMask = CFM_ITALIC;
             cf.dwEffects = CFE_ITALIC;
             r->SETCHARFORMAT(cf, SCF_SELECTION);
             while (r->CANUNDO()) r->UNDO();
         }},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(r->VALUE(), sample) << s.name;
    }
}

// Text that was not RTF or could not be read comes back as it was given.
TEST_F(RichKeep, UnreadableAndPlainTextComeBackAsGiven)
{
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(RtfMaxDepth + 10, QLatin1Char('{')) + QStringLiteral("x");
    r->VALUE(deep);
    EXPECT_FALSE(r->LASTREAD().ok);
    EXPECT_EQ(r->VALUE(), deep);

    r->VALUE(QStringLiteral("Just words\r\nand a line"));
    EXPECT_EQ(r->VALUE(), QStringLiteral("Just words\r\nand a line"));
    Type("!");
    EXPECT_TRUE(r->VALUE().startsWith("{\\rtf1"));
}

// Rich text the reader refuses is never shown as its raw text: a large one
// would be laid out as one huge paragraph. The control shows nothing, says
// why, and still hands the text back as it was given.
TEST_F(RichKeep, RefusedRichTextIsNotShownAsRawText)
{
    const QString deep = QStringLiteral("{\\rtf1\\ansi Words ") + QString(RtfMaxDepth + 10, QLatin1Char('{')) +
                         QString(200 * 1024, QLatin1Char('x')) + QStringLiteral(" more words");
    QString manyParagraphs = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i <= RtfMaxParagraphs; ++i)
        manyParagraphs += QStringLiteral("\\par ");
    for (const QString& bad : {deep, manyParagraphs}) {
        r->VALUE(QStringLiteral("{\\rtf1\\ansi Before\\par}"));
        r->VALUE(bad);
        EXPECT_FALSE(r->LASTREAD().ok);
        EXPECT_FALSE(r->LASTREAD().error.isEmpty());
        EXPECT_EQ(r->TEXTLENGTH(), 0);
        EXPECT_EQ(edit->document()->blockCount(), 1);
        EXPECT_EQ(r->VALUE(), bad);
        // What a load check sees is what the control read.
        const RtfReadResult check = CHECKRICHTEXT(bad);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.error, r->LASTREAD().error);
    }
}

TEST(RichCheck, PlainAndReadableTextPassAndRefusedRichTextSaysWhy)
{
    const struct {
        QString text;
        bool ok;
        const char* why;
    } cases[] = {
        {QStringLiteral("Just words"), true, ""},
        {QString(), true, ""},
        {QStringLiteral("{\\rtf1\\ansi Hello\\par}"), true, ""},
        {QStringLiteral("{\\rtf1\\ansi Hello {\\b cut"), true, "ends early"},
        {QStringLiteral("{\\rtf1 ") + QString(RtfMaxDepth + 1, QLatin1Char('{')), false, "nested too deeply"},
    };
    for (const auto& c : cases) {
        const RtfReadResult r = CHECKRICHTEXT(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text.left(30).toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.why))) << c.text.left(30).toStdString() << ": " << r.error.toStdString();
    }
}

// Every kind of change makes the control write its document: the text the
// sample came with is not handed back, and what is written still holds the
// sample's tab stops, line spacing, character spacing, capitals and fonts.
TEST_F(RichKeep, AnEditWritesTheDocumentWithTheSamplesProperties)
{
    const QString sample = KeepSample();
    QTextDocument original;
    ASSERT_TRUE(RtfToDocument(sample.toLatin1(), &original).ok);

    struct Edit {
        const char* name;
        std::function<void()> run;
        bool wordsIntact;   // the marker words below are still there
    };
    const Edit edits[] = {
        {"typing", [&] { r->SETSELECTION(0, 0); Type("Big "); }, true},
        {"replacing a selection", [&] { r->SETSELECTION(0, 4); r->REPLACESELECTION("Player"); }, true},
        {"bold on a word", [&] {
             r->SETSELECTION(0, 4);
             CHARFORMAT cf;
             cf.dwMask = CFM_BOLD;
             cf.dwEffects = CFE_BOLD;
             r->SETCHARFORMAT(cf, SCF_SELECTION);
         }, true},
        {"a face for everything", [&] {
             CHARFORMAT cf;
             cf.dwMask = CFM_SIZE;
             cf.yHeight = 280;
             r->SETCHARFORMAT(cf, SCF_ALL);
         }, true},
        {"alignment", [&] { r->SETSELECTION(0, 0); r->ALIGNMENT(PFA_RIGHT); }, true},
        {"paste", [&] {
             QApplication::clipboard()->setText(QStringLiteral("pasted "));
             r->SETSELECTION(0, 0);
             r->PASTE();
         }, true},
        {"delete", [&] { r->SETSELECTION(0, 1); r->CLEAR(); }, true},
        {"a new paragraph", [&] { r->SETSELECTION(4, 4); Key(Qt::Key_Return); }, true},
        {"undo to another state", [&] {
             r->SETSELECTION(0, 0);
             r->REPLACESELECTION("X");
             r->SETSELECTION(r->TEXTLENGTH(), r->TEXTLENGTH());
             r->REPLACESELECTION("Y");
             r->UNDO();
         }, true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        r->VALUE(sample);
        ASSERT_EQ(r->VALUE(), sample);
        e.run();
        const QString written = r->VALUE();
        ASSERT_NE(written, sample);
        QTextDocument back;
        ASSERT_TRUE(RtfToDocument(written, &back).ok);

        // Tab stops and line spacing of each paragraph as read.
        std::vector<QString> want, got;
        for (const BlockFacts& b : BlocksOf(original))
            want.push_back(b.tabs + '|' + b.lineSpacing);
        for (const BlockFacts& b : BlocksOf(back))
            got.push_back(b.tabs + '|' + b.lineSpacing);
        auto contains = [](const std::vector<QString>& all, const QString& one) {
            return std::find(all.begin(), all.end(), one) != all.end();
        };
        for (const QString& w : want)
            EXPECT_TRUE(contains(got, w)) << w.toStdString();

        // Fonts, capitals and spacing of the marker words.
        for (const char* word : {"capitals", "small", "spaced", "tight", "script", "\u041f\u0440\u0438", "mono"}) {
            const QString wq = QString::fromUtf8(word);
            const auto chars = CharsOf(back);
            QString text;
            for (const CharFacts& c : chars) text += c.ch;
            const qsizetype i = text.indexOf(wq);
            ASSERT_GE(i, 0) << word;
            const auto ochars = CharsOf(original);
            QString otext;
            for (const CharFacts& c : ochars) otext += c.ch;
            CharFacts was = ochars[size_t(otext.indexOf(wq))];
            CharFacts now = chars[size_t(i)];
            if (QString::fromLatin1(e.name) == "a face for everything")
                was.halfPoints = 28;
            EXPECT_EQ(now, was) << word << ": " << Show(now) << " vs " << Show(was);
        }
    }
}

// A plain text put into the control, the empty text included, takes the
// paragraph format and insertion format the control had: a centred empty
// field stays centred.
TEST_F(RichKeep, PlainTextKeepsTheParagraphAndInsertionFormats)
{
    for (const char* text : {"", "two\r\nlines"}) {
        SCOPED_TRACE(text);
        r->VALUE(QString());
        r->ALIGNMENT(PFA_CENTER);
        CHARFORMAT cf;
        cf.dwMask = CFM_FACE | CFM_SIZE;
        cf.szFaceName = QStringLiteral("Courier New");
        cf.yHeight = 300;
        r->SETCHARFORMAT(cf, SCF_SELECTION);
        r->VALUE(QString::fromLatin1(text));
        r->SELECTALL();
        EXPECT_EQ(r->GETPARAFORMAT().dwMask & PFM_ALIGNMENT, unsigned(PFM_ALIGNMENT));
        EXPECT_EQ(r->ALIGNMENT(), PFA_CENTER);
        r->SETSELECTION(0, 0);
        EXPECT_EQ(r->GETCHARFORMAT(true).szFaceName, QStringLiteral("Courier New"));
        EXPECT_EQ(r->GETCHARFORMAT(true).yHeight, 300);
        EXPECT_FALSE(r->CANUNDO());
    }
    // The empty text is written as the document: its paragraph is centred.
    r->VALUE(QString());
    EXPECT_TRUE(r->VALUE().contains("\\qc")) << r->VALUE().toStdString();
}

// A transparent control with a client edge shows its edge on the owner,
// also when it is empty and disabled.
TEST_F(RichKeep, ATransparentControlShowsItsClientEdge)
{
    r->VALUE(QString());
    r->TRANSPARENTSTYLE(true);
    r->CLIENTEDGE(true);
    r->DISABLE();
    QWidget* window = WindowWidget(owner.get());
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = edit->geometry().translated(edit->parentWidget()->mapTo(window, QPoint(0, 0)));
    const QRgb inside = shot.pixel(box.center());
    int differing = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        differing += shot.pixel(x, box.top()) != inside;
    EXPECT_GT(differing, box.width() / 2);
}
