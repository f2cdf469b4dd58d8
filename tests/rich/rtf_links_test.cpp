// Links: a HYPERLINK field of the RTF becomes text that carries its target,
// written back as the same field, and a left press on such text in the
// rich-edit control tells the owner which target it was.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextEdit>

namespace {

// The link target of each character of the document ('-' for none).
QStringList LinksOf(const QTextDocument& doc)
{
    // Gives one entry per UTF-16 unit of fragment text, walking every block in order; block
    // separators add no entry, so indexes line up with toPlainText only for single-paragraph
    // documents such as the ones used here.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            for (int i = 0; i < it.fragment().text().size(); ++i)
                out << (f.isAnchor() ? f.anchorHref() : QStringLiteral("-"));
        }
    return out;
}

QString Plain(const QTextDocument& doc) { return doc.toPlainText(); }

// The cases cover a quoted target, an instruction in a nested group, an unquoted target followed
// by a switch, a field that is not a link, a keyword that only starts with HYPERLINK, a quote left
// open (the target runs to the end of the instruction) and a HYPERLINK with no target.
TEST(RtfLinks, HyperlinkFieldsGiveTheirResultTextItsTarget)
{
    const struct {
        const char* rtf;
        const char* text;
        const char* link;   // of the characters between the brackets of "text"
    } cases[] = {
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINK "https://example.org/x"}{\fldrslt [b]}}c})", "a[b]c", "https://example.org/x"},
        {R"({\rtf1 a{\field{\*\fldinst{HYPERLINK "mailto:x@example.org" }}{\fldrslt{\ul [b]}}}c})", "a[b]c", "mailto:x@example.org"},
        {R"({\rtf1 a{\field{\*\fldinst hyperlink http://example.org/u \\o "tip"}{\fldrslt [b]}}c})", "a[b]c", "http://example.org/u"},
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINK "file:///etc/passwd"}{\fldrslt [b]}}c})", "a[b]c", "file:///etc/passwd"},
        {R"({\rtf1 a{\field{\*\fldinst PAGE}{\fldrslt [b]}}c})", "a[b]c", ""},
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINKS "x"}{\fldrslt [b]}}c})", "a[b]c", ""},
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINK "unclosed}{\fldrslt [b]}}c})", "a[b]c", "unclosed"},
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINK}{\fldrslt [b]}}c})", "a[b]c", ""},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(QByteArray(c.rtf), &doc).ok) << c.rtf;
        EXPECT_EQ(Plain(doc), QString::fromLatin1(c.text)) << c.rtf;
        const QStringList links = LinksOf(doc);
        const QString text = Plain(doc);
        // An empty expected link means the result text carries no target at all, which LinksOf
        // shows as "-".
        const QString want = *c.link ? QString::fromLatin1(c.link) : QStringLiteral("-");
        for (int i = 0; i < text.size(); ++i) {
            // Both brackets count as inside: for "a[b]c", indexes 1 to 3 must carry the target and
            // indexes 0 and 4 must carry none.
            const bool inside = i >= text.indexOf(QLatin1Char('[')) && i <= text.indexOf(QLatin1Char(']'));
            EXPECT_EQ(links.value(i), inside ? want : QStringLiteral("-")) << c.rtf << " at " << i;
        }
    }
}

// The last check makes the writer a fixed point: a document read back from its own output must
// write the same bytes again.
TEST(RtfLinks, LinksAreWrittenBackAsHyperlinkFields)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 see {\field{\*\fldinst HYPERLINK "https://example.org/a"}{\fldrslt {\b our} page}} now\par})"), &doc).ok);
    const QByteArray written = DocumentToRtf(&doc);
    EXPECT_TRUE(written.contains("HYPERLINK")) << written.constData();
    QTextDocument back;
    ASSERT_TRUE(RtfToDocument(written, &back).ok);
    EXPECT_EQ(Plain(back), Plain(doc));
    EXPECT_EQ(LinksOf(back), LinksOf(doc));
    EXPECT_EQ(DocumentToRtf(&back), written);
}

// Records the clicked target of each link notification in order, so the test can check both that a
// press was reported and how many times.
class Owner : public DATAWINDOW {
public:
    Owner() : DATAWINDOW(nullptr) { SIZE(QSize(400, 300)); }
    void CONTROLNOTIFY(const CONTROLEVENT& e) override
    {
        if (e.NOTIFY == NOTIFYLINK)
            links << static_cast<RICHEDIT*>(e.CONTROL_)->CLICKEDLINK();
    }
    QStringList links;
};

// A left (or right) press a few pixels into the character at a position.
void Press(RICHEDIT* r, int position, Qt::MouseButton button)
{
    // cursorRect gives the caret rectangle in front of the character at the position, so a point 3
    // px right of its left edge falls inside that character; the events go to the viewport, which
    // is the widget that receives a QTextEdit's mouse input.
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    QTextCursor c(edit->document());
    c.setPosition(position);
    const QRect caret = edit->cursorRect(c);
    const QPointF at(caret.left() + 3, caret.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, edit->viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &press);
    // The release reports Qt::NoButton as still held, as a real release does once the button is
    // up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, edit->viewport()->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &release);
}

// In "one two three", position 1 lies in "one" and position 5 is the "w" of "two" (t is at 4), so
// only 5 is on the link; positions -1 and 999 fall outside the text and give an empty target.
TEST(RtfLinks, ALeftPressOnALinkTellsTheOwnerItsTarget)
{
    Owner owner;
    owner.SHOW();
    auto* r = new RICHEDIT(&owner, 4001, QPoint(10, 10), QSize(300, 80));
    r->SHOW();
    r->VALUE(QStringLiteral(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs24 one {\field{\*\fldinst HYPERLINK "https://example.org/two"}{\fldrslt two}} three\par})"));
    EXPECT_EQ(r->LINKAT(5), QStringLiteral("https://example.org/two"));
    EXPECT_EQ(r->LINKAT(1), QString());
    EXPECT_EQ(r->LINKAT(-1), QString());
    EXPECT_EQ(r->LINKAT(999), QString());
    Press(r, 1, Qt::LeftButton);
    // Neither a left press off the link nor a right press on it may notify the owner; only the
    // left press at 5 below may.
    Press(r, 5, Qt::RightButton);
    EXPECT_TRUE(owner.links.isEmpty());
    Press(r, 5, Qt::LeftButton);
    EXPECT_EQ(owner.links, QStringList({QStringLiteral("https://example.org/two")}));
    EXPECT_EQ(r->CLICKEDLINK(), QStringLiteral("https://example.org/two"));
    owner.DESTROY();
}

} // namespace
