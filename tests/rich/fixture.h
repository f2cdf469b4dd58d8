// Helpers for the RTF tests: a document described character by character.
#pragma once

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "platform/rich/rich.h"
#include "platform/rich/rtf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Holds every fact about one character that a round trip must keep. The defaulted equality
// compares field by field, so any single difference makes two characters unequal.
struct CharFacts {
    QChar ch;
    QString face;
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false, strike = false, protect = false;
    int script = 0;      // 0, 1 super, 2 sub
    int offsetTwips = 0;
    int color = -1;      // RGB, -1 automatic
    // Background RGB, or -1 when the format has no background brush.
    int highlight = -1;
    QString family;      // font table family word, empty for none
    // -1 when the format has no pitch property, so a missing pitch differs from a pitch of 0.
    int pitch = -1;
    int charset = 0;
    int caps = 0;        // 1 capitals, 2 small capitals
    int spacing = 0;     // twips
    bool operator==(const CharFacts&) const = default;
};

// Holds paragraph facts, with margins read back from Qt's pixel values at 15 twips a pixel.
struct BlockFacts {
    int align = 0;       // 0 left, 1 right, 2 centre, 3 justify
    int left = 0, right = 0, first = 0, before = 0, after = 0;   // twips
    QString tabs;        // "720L 2880C 4320R 5760D"
    QString lineSpacing; // "360*" (240ths of a line), "280+" (at least), "300=" (exactly), empty: single
    bool operator==(const BlockFacts&) const = default;
};

inline std::string Show(const CharFacts& c)
{
    return QString("'%1' %2 %3hp b%4 i%5 u%6 s%7 p%8 sc%9 off%10 cf%11 hl%12")
        .arg(c.ch).arg(c.face).arg(c.halfPoints).arg(c.bold).arg(c.italic).arg(c.underline)
        .arg(c.strike).arg(c.protect).arg(c.script).arg(c.offsetTwips)
        .arg(c.color, 0, 16).arg(c.highlight, 0, 16).toStdString()
        + QString(" fam%1 prq%2 cs%3 caps%4 sp%5").arg(c.family).arg(c.pitch).arg(c.charset).arg(c.caps).arg(c.spacing)
              .toStdString();
}

inline CharFacts FactsOf(QChar ch, const QTextCharFormat& f, const QTextDocument& doc)
{
    CharFacts c;
    c.ch = ch;
    const QString face = RtfFormatFace(f);
    // An unset face falls back to the document's default family, so a run with no face equals a
    // run that names the default face.
    c.face = face.isEmpty() ? doc.defaultFont().family() : face;
    // The point size is doubled and rounded, so 10.5 pt gives 21. A size of zero or less takes the
    // default font's size instead.
    c.halfPoints = int(std::lround((f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF()) * 2));
    // Only weights above Medium count as bold, so Medium itself reads as not bold.
    c.bold = f.fontWeight() > QFont::Medium;
    c.italic = f.fontItalic();
    c.underline = f.fontUnderline();
    c.strike = f.fontStrikeOut();
    c.protect = f.property(RtfProtectedProperty).toBool();
    c.script = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
             : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2 : 0;
    c.offsetTwips = f.property(RtfOffsetProperty).toInt();
    // The alpha byte is masked off so that only RGB is compared: opaque red gives 0xFF0000.
    c.color = f.foreground().style() == Qt::NoBrush ? -1 : int(f.foreground().color().rgb() & 0xFFFFFF);
    c.highlight = f.background().style() == Qt::NoBrush ? -1 : int(f.background().color().rgb() & 0xFFFFFF);
    c.family = f.property(RtfFamilyProperty).toString();
    c.pitch = f.hasProperty(RtfPitchProperty) ? f.property(RtfPitchProperty).toInt() : -1;
    c.charset = f.property(RtfCharsetProperty).toInt();
    c.caps = f.fontCapitalization() == QFont::AllUppercase ? 1 : f.fontCapitalization() == QFont::SmallCaps ? 2 : 0;
    c.spacing = f.property(RtfSpacingProperty).toInt();
    return c;
}

inline std::vector<CharFacts> CharsOf(const QTextDocument& doc)
{
    std::vector<CharFacts> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            for (QChar ch : fr.text())
                out.push_back(FactsOf(ch, fr.charFormat(), doc));
        }
        // Each block adds one entry for its paragraph mark, using the block's char format, so a
        // document of n blocks yields its character count plus n facts.
        out.push_back(FactsOf(QChar(0x2029), b.charFormat(), doc));   // the paragraph mark
    }
    return out;
}

inline std::vector<BlockFacts> BlocksOf(const QTextDocument& doc)
{
    std::vector<BlockFacts> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        BlockFacts x;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        // Justify, centre and right are tested in that order. Anything else, including no
        // horizontal flag at all, reads as left (0).
        x.align = (a & Qt::AlignJustify) ? 3 : (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignRight) ? 1 : 0;
        // Qt margins are in pixels at 96 dpi, and one pixel is 15 twips, so 48 px reads as 720.
        auto tw = [](double px) { return int(std::lround(px * 15)); };
        x.left = tw(f.leftMargin());
        x.right = tw(f.rightMargin());
        x.first = tw(f.textIndent());
        x.before = tw(f.topMargin());
        x.after = tw(f.bottomMargin());
        QStringList tabs;
        for (const QTextOption::Tab& t : f.tabPositions()) {
            const char kind = t.type == QTextOption::RightTab ? 'R' : t.type == QTextOption::CenterTab ? 'C'
                            : t.type == QTextOption::DelimiterTab ? 'D' : 'L';
            tabs << QString::number(tw(t.position)) + QLatin1Char(kind);
        }
        x.tabs = tabs.join(QLatin1Char(' '));
        switch (f.lineHeightType()) {
        // A proportional height is a percentage, and times 2.4 it becomes 240ths of a line, so 150
        // reads as 360*.
        case QTextBlockFormat::ProportionalHeight: x.lineSpacing = QString::number(std::lround(f.lineHeight() * 2.4)) + '*'; break;
        case QTextBlockFormat::MinimumHeight: x.lineSpacing = QString::number(tw(f.lineHeight())) + '+'; break;
        case QTextBlockFormat::FixedHeight: x.lineSpacing = QString::number(tw(f.lineHeight())) + '='; break;
        default: break;
        }
        out.push_back(x);
    }
    return out;
}

// Text with paragraphs joined by '|' and line breaks shown as '/'.
inline QString TextOf(const QTextDocument& doc)
{
    QStringList parts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString t = b.text();
        t.replace(QChar(0x2028), QLatin1Char('/'));
        parts << t;
    }
    return parts.join(QLatin1Char('|'));
}

inline void ExpectSameDocument(const QTextDocument& a, const QTextDocument& b, const std::string& what)
{
    const auto ca = CharsOf(a);
    const auto cb = CharsOf(b);
    // The sizes are asserted first so that the loop below never indexes past the shorter list.
    ASSERT_EQ(ca.size(), cb.size()) << what << ": " << TextOf(a).toStdString() << " vs " << TextOf(b).toStdString();
    for (size_t i = 0; i < ca.size(); ++i)
        ASSERT_EQ(ca[i], cb[i]) << what << " at " << i << ": " << Show(ca[i]) << " vs " << Show(cb[i]);
    EXPECT_EQ(BlocksOf(a), BlocksOf(b)) << what;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes rather than an error.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline QString CorpusDir()
{
    // CVD_SOURCE_DIR must be a string literal macro, because it is joined to the path by literal
    // concatenation.
    return QStringLiteral(CVD_SOURCE_DIR "/fuzz/corpus/rtf");
}

// A shown window that owns the rich-text controls a test makes, 500 x 400
// unless the fixture asks for another size.
class RichOwnerTest : public ::testing::Test {
protected:
    // Fixtures override this to choose the owner's size, which SetUp applies before showing the
    // window.
    virtual QSize OwnerSize() const { return QSize(500, 400); }
    void SetUp() override
    {
        owner = std::make_unique<DATAWINDOW>(nullptr);
        owner->SIZE(OwnerSize());
        owner->SHOW();
    }
    void TearDown() override
    {
        owner->DESTROY();
        owner.reset();
    }
    std::unique_ptr<DATAWINDOW> owner;
};

// A white picture of dpi dots an inch, for a text to be drawn into.
inline QImage WhitePicture(QSize size, int dpi = 96)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Dots per metre is dpi divided by 0.0254, rounded, so 96 dpi gives 3780.
    img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    return img;
}

// Drawn as the painters draw a rich field: measured first, then drawn from
// the start until nothing more fits.
inline void DrawAsAField(const RICHDOC& doc, DC& dc, QRect twips)
{
    // A first pass with drawing off finds how far the text fits. The drawing passes then start at
    // 0, and each one continues from where the previous pass stopped.
    const int fits = doc.FORMATRANGE(dc, twips, 0, -1, false);
    int p = 0;
    while (p < fits) {
        const int q = p;
        p = doc.FORMATRANGE(dc, twips, p, -1, true);
        // A pass that does not move forward ends the loop, so a range that never advances cannot
        // loop forever.
        if (p <= q)
            break;
    }
}
