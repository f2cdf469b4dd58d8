// The RTF writer: a QTextDocument to 7-bit RTF that a word processor opens
// (rtf.h shows the shape). A first pass over the document's fragments
// collects the font and colour tables; the body says only what changes
// between runs (Writer::change), and characters outside 7 bits become \'hh in
// Windows-1252 or \uN with a '?' fallback (Writer::escapeInto). The reader
// is rtfreader.cpp; the face helpers both share are in rtf.cpp.
#include "platform/rich/rtf.h"
#include "platform/sys/cp1252.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Writer

struct WriterChar {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, protect = false;
    int script = 0;
    int offset = 0;    // half-points
    int color = 0;
    int highlight = 0;
    int caps = 0;      // 1 capitals, 2 small capitals
    int spacing = 0;   // twips
    bool operator==(const WriterChar&) const = default;
};

// A font table entry: a face in one character set.
struct WriterFont {
    QString face;
    int charset = 0;
    QString family;    // without the leading "f"; empty: nil
    int pitch = -1;    // -1: not written
};

class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc) {}
    QByteArray run();

private:
    const QTextDocument* doc_;
    QList<WriterFont> fonts_;
    QList<QRgb> colors_;
    QHash<QString, int> fontIndex_;   // face and character set
    QHash<QRgb, int> colorIndex_;
    QByteArray body_;
    WriterChar cur_;
    bool pendingSpace_ = false;

    // The entry of a face in a character set; the family and pitch that the
    // text's formats carry fill in what the entry does not have yet.
    int fontIndex(const QString& face, int charset, const QString& family = QString(), int pitch = -1)
    {
        const QString key = face + QLatin1Char('\n') + QString::number(charset);
        auto it = fontIndex_.constFind(key);
        int i;
        if (it != fontIndex_.constEnd()) {
            i = it.value();
        } else {
            fonts_.append(WriterFont{face, charset, QString(), -1});
            i = int(fonts_.size() - 1);
            fontIndex_.insert(key, i);
        }
        WriterFont& f = fonts_[i];
        if (f.family.isEmpty())
            f.family = family;
        if (f.pitch < 0)
            f.pitch = pitch;
        return i;
    }
    int colorIndex(const QColor& c)
    {
        const QRgb v = c.rgb() & 0xFFFFFF;
        auto it = colorIndex_.constFind(v);
        if (it != colorIndex_.constEnd())
            return it.value();
        colors_.append(v);
        colorIndex_.insert(v, int(colors_.size()));
        return int(colors_.size());
    }
    WriterChar stateOf(const QTextCharFormat& f);
    void word(const char* w) { body_ += '\\'; body_ += w; pendingSpace_ = true; }
    void word(const char* w, int n) { body_ += '\\'; body_ += w; body_ += QByteArray::number(n); pendingSpace_ = true; }
    void change(const WriterChar& to);
    void lineSpacing(const QTextBlockFormat& bf);
    void text(const QString& s);
    static void escapeInto(QByteArray& out, const QString& s, bool fontName, bool hexAllowed = true);
};

QString FaceOf(const QTextCharFormat& f, const QTextDocument* doc)
{
    const QString face = RtfFormatFace(f);
    if (!face.isEmpty())
        return face;
    const QStringList dfams = doc->defaultFont().families();
    if (!dfams.isEmpty())
        return dfams.first();
    return doc->defaultFont().family();
}

// A family word the RTF font table knows, else empty (written as nil).
QString FamilyWord(const QString& family)
{
    static const char* const names[] = {"nil", "roman", "swiss", "modern", "script", "decor", "tech", "bidi"};
    for (const char* n : names)
        if (family == QLatin1String(n))
            return family;
    return QString();
}

double PointsOf(const QTextCharFormat& f, const QTextDocument* doc)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    const QFont df = doc->defaultFont();
    if (df.pointSizeF() > 0)
        return df.pointSizeF();
    return 12.0;
}

WriterChar Writer::stateOf(const QTextCharFormat& f)
{
    WriterChar s;
    const int pitch = f.hasProperty(RtfPitchProperty) ? std::clamp(f.property(RtfPitchProperty).toInt(), 0, 2) : -1;
    s.font = fontIndex(FaceOf(f, doc_), std::clamp(f.property(RtfCharsetProperty).toInt(), 0, 255),
                       FamilyWord(f.property(RtfFamilyProperty).toString()), pitch);
    s.halfPoints = std::clamp(int(std::lround(PointsOf(f, doc_) * 2)), 1, 3276);
    s.bold = f.fontWeight() > QFont::Medium;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    s.protect = f.property(RtfProtectedProperty).toBool();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.script = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.script = 2;
    if (f.hasProperty(RtfOffsetProperty))
        s.offset = f.property(RtfOffsetProperty).toInt() / 10;
    if (f.fontCapitalization() == QFont::AllUppercase)
        s.caps = 1;
    else if (f.fontCapitalization() == QFont::SmallCaps)
        s.caps = 2;
    if (f.hasProperty(RtfSpacingProperty))
        s.spacing = std::clamp(f.property(RtfSpacingProperty).toInt(), -16380, 16380);
    const QBrush fg = f.foreground();
    if (fg.style() != Qt::NoBrush)
        s.color = colorIndex(fg.color());
    const QBrush bg = f.background();
    if (bg.style() != Qt::NoBrush)
        s.highlight = colorIndex(bg.color());
    return s;
}

void Writer::change(const WriterChar& to)
{
    const WriterChar& c = cur_;
    if (to.font != c.font) word("f", to.font);
    if (to.halfPoints != c.halfPoints) word("fs", to.halfPoints);
    if (to.bold != c.bold) to.bold ? word("b") : word("b", 0);
    if (to.italic != c.italic) to.italic ? word("i") : word("i", 0);
    if (to.underline != c.underline) to.underline ? word("ul") : word("ulnone");
    if (to.strike != c.strike) to.strike ? word("strike") : word("strike", 0);
    if (to.protect != c.protect) to.protect ? word("protect") : word("protect", 0);
    if (to.script != c.script) to.script == 1 ? word("super") : to.script == 2 ? word("sub") : word("nosupersub");
    if (to.offset != c.offset) to.offset >= 0 ? word("up", to.offset) : word("dn", -to.offset);
    if (to.color != c.color) word("cf", to.color);
    if (to.highlight != c.highlight) word("highlight", to.highlight);
    if (to.caps != c.caps) {
        if (c.caps == 1) word("caps", 0);
        if (c.caps == 2) word("scaps", 0);
        if (to.caps == 1) word("caps");
        if (to.caps == 2) word("scaps");
    }
    if (to.spacing != c.spacing) {
        // Quarter points for readers that know only \expnd, twips after it.
        word("expnd", to.spacing / 5);
        word("expndtw", to.spacing);
    }
    cur_ = to;
}

void Writer::lineSpacing(const QTextBlockFormat& bf)
{
    const double h = bf.lineHeight();
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: {
        // Per cent of a single line; RTF counts 240ths of one.
        const int n = std::clamp(int(std::lround(h * 2.4)), 0, 31680);
        if (n > 0) { word("sl", n); word("slmult", 1); }
        break;
    }
    case QTextBlockFormat::MinimumHeight: {
        const int n = std::clamp(int(std::lround(h * 15.0)), 0, 31680);
        if (n > 0) { word("sl", n); word("slmult", 0); }
        break;
    }
    case QTextBlockFormat::FixedHeight: {
        const int n = std::clamp(int(std::lround(h * 15.0)), 0, 31680);
        if (n > 0) { word("sl", -n); word("slmult", 0); }
        break;
    }
    default:
        break;
    }
}

void Writer::escapeInto(QByteArray& out, const QString& s, bool fontName, bool hexAllowed)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (fontName && u == ';') {
            // a font name cannot hold the entry separator
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20 || u == 0x7F) {
            // control characters are not text
        } else {
            const int b = hexAllowed ? cp1252::FromChar(ch) : -1;
            if (b >= 0) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[(b >> 4) & 0xF];
                out += hex[b & 0xF];
            } else {
                out += "\\u";
                out += QByteArray::number(int(qint16(u)));
                out += '?';
            }
        }
    }
}

void Writer::text(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u == u'\t') { word("tab"); continue; }
        if (u == 0x2028 || u == u'\n' || u == u'\r' || u == 0x2029) { word("line"); continue; }
        if (u == 0x00A0) { body_ += "\\~"; pendingSpace_ = false; continue; }
        if (u == 0x00AD) { body_ += "\\-"; pendingSpace_ = false; continue; }
        if (u == 0x2011) { body_ += "\\_"; pendingSpace_ = false; continue; }
        if (u == 0xFDD0 || u == 0xFDD1 || u == QChar::ObjectReplacementCharacter)
            continue;   // frame and object marks of the document
        if (pendingSpace_) {
            body_ += ' ';
            pendingSpace_ = false;
        }
        // \'hh reads in the code page of the font's character set: only the
        // ANSI fonts take Windows-1252 bytes, the others get \uN.
        const int charset = fonts_.value(cur_.font).charset;
        escapeInto(body_, QString(s[i]), false, charset == 0 || charset == 1);
    }
}

QByteArray Writer::run()
{
    // Font 0 is the document's default font (\deff0).
    const QStringList dfams = doc_->defaultFont().families();
    fontIndex(dfams.isEmpty() ? doc_->defaultFont().family() : dfams.first(), 0);
    cur_.font = 0;
    cur_.halfPoints = 24;

    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        body_ += "\\pard";
        pendingSpace_ = true;
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify) word("qj");
        else if (a & Qt::AlignHCenter) word("qc");
        else if (a & Qt::AlignRight) word("qr");
        else if ((a & Qt::AlignLeft) && !(bf.layoutDirection() == Qt::RightToLeft)) { /* left is the default */ }
        auto twips = [](double px) { return int(std::lround(px * 15.0)); };
        if (twips(bf.leftMargin())) word("li", twips(bf.leftMargin()));
        if (twips(bf.rightMargin())) word("ri", twips(bf.rightMargin()));
        if (twips(bf.textIndent())) word("fi", twips(bf.textIndent()));
        if (twips(bf.topMargin()) > 0) word("sb", twips(bf.topMargin()));
        if (twips(bf.bottomMargin()) > 0) word("sa", twips(bf.bottomMargin()));
        lineSpacing(bf);
        int tabCount = 0;
        for (const QTextOption::Tab& t : bf.tabPositions()) {
            if (++tabCount > RtfMaxTabStops)
                break;
            if (t.type == QTextOption::RightTab) word("tqr");
            else if (t.type == QTextOption::CenterTab) word("tqc");
            else if (t.type == QTextOption::DelimiterTab) word("tqdec");
            word("tx", std::clamp(twips(t.position), 0, 31680));
        }

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            change(stateOf(frag.charFormat()));
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
                // A link: a HYPERLINK field whose result is the fragment's
                // text, in the format that stands outside the field.
                QString target = cf.anchorHref();
                target.replace(QLatin1Char('"'), QStringLiteral("%22"));
                body_ += "{\\field{\\*\\fldinst HYPERLINK \"";
                escapeInto(body_, target, false, true);
                body_ += "\"}{\\fldrslt ";
                pendingSpace_ = false;
                text(frag.text());
                body_ += "}}";
                pendingSpace_ = false;
                continue;
            }
            text(frag.text());
        }
        change(stateOf(block.charFormat()));
        word("par");
        body_ += "\r\n";
        pendingSpace_ = false;
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        const WriterFont& f = fonts_[i];
        out += "{\\f" + QByteArray::number(i) + "\\f" + (f.family.isEmpty() ? QByteArray("nil") : f.family.toLatin1());
        if (f.pitch >= 0)
            out += "\\fprq" + QByteArray::number(f.pitch);
        out += "\\fcharset" + QByteArray::number(f.charset) + ' ';
        // \'hh in a name reads in the code page of the font's character set:
        // only ANSI fonts take Windows-1252 bytes, the others get \uN.
        escapeInto(out, f.face, true, f.charset == 0 || f.charset == 1);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors_.isEmpty()) {
        out += "{\\colortbl ;";
        for (QRgb c : colors_)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c))
                   + "\\blue" + QByteArray::number(qBlue(c)) + ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    out += body_;
    out += "}\r\n";
    return out;
}

}  // namespace

QByteArray DocumentToRtf(const QTextDocument* doc)
{
    if (!doc)
        return QByteArray();
    Writer w(doc);
    return w.run();
}

QString DocumentToRtfText(const QTextDocument* doc)
{
    return QString::fromLatin1(DocumentToRtf(doc));
}
