// The RTF reader: RTF bytes to a QTextDocument (rtf.h says what it reads).
//
// One pass over the input (Reader::run) tokenises control words, symbols,
// groups and text; the state of each group (character and paragraph
// formats, the destination, \uc) is a stack limited to RtfMaxDepth, and
// skipped destinations are only counted. Text collects as paragraphs of runs
// of one character format (Reader::appendText), with \'hh bytes decoded in
// the code page of the font or the document (DecodeBytes). Reader::build
// then writes the paragraphs into the document in one edit block, so a
// failed read leaves the document as it was. The writer is rtfwriter.cpp;
// the face helpers both share are in rtf.cpp.
#include "platform/rich/rtf.h"
#include "platform/sys/cp1252.h"

#include <QColor>
#include <QRegularExpression>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Code pages

// The code page that a font character set stands for (0: the document's).
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 2: return 28591;   // symbol: bytes are the glyph numbers
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

// Decodes bytes of one code page; Windows-1252 and Latin-1 are done here,
// other code pages through iconv, falling back to Windows-1252 when the
// system cannot convert them.
QString DecodeBytes(const QByteArray& bytes, int codePage)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    if (codePage == 28591) {
        return QString::fromLatin1(bytes);
    }
    if (codePage != 1252 && codePage != 0) {
        QByteArray name;
        if (codePage == 932) name = "CP932";
        else if (codePage == 936) name = "CP936";
        else if (codePage == 949) name = "CP949";
        else if (codePage == 950) name = "CP950";
        else name = "CP" + QByteArray::number(codePage);
        iconv_t cd = iconv_open("UTF-16LE", name.constData());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            QByteArray in = bytes;
            char* inp = in.data();
            size_t inLeft = size_t(in.size());
            QByteArray buf(in.size() * 4 + 8, '\0');
            char* outp = buf.data();
            size_t outLeft = size_t(buf.size());
            while (inLeft > 0) {
                size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
                if (r != size_t(-1))
                    break;
                if (errno == E2BIG)
                    break;   // cannot happen with 4x room; stop rather than loop
                // An invalid or incomplete sequence: one replacement, skip a byte.
                if (outLeft < 2)
                    break;
                outp[0] = char(0xFD);
                outp[1] = char(0xFF);
                outp += 2;
                outLeft -= 2;
                ++inp;
                --inLeft;
            }
            iconv_close(cd);
            const qsizetype produced = buf.size() - qsizetype(outLeft);
            out.resize(produced / 2);
            std::memcpy(out.data(), buf.constData(), size_t(produced / 2) * 2);
            return out;
        }
    }
    return cp1252::Decode(bytes);
}

// ---------------------------------------------------------------------------
// Reader state

struct CharState {
    int font = -1;          // font table number; -1: the default font
    int halfPoints = 24;    // \fs
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool protect = false;
    int script = 0;         // 0 normal, 1 superscript, 2 subscript
    int offset = 0;         // half-points, + raised, - lowered
    int color = 0;          // colour table index, 0: automatic
    int highlight = 0;      // colour table index, 0: none
    bool hidden = false;    // \v: hidden text is dropped
    int caps = 0;           // 1 \caps, 2 \scaps (small capitals)
    int spacing = 0;        // twips between characters, + expanded, - condensed
    QString link;           // the target of a HYPERLINK field's result text

    bool operator==(const CharState&) const = default;
};

struct TabStop {
    int position = 0;       // twips from the left edge
    int kind = 0;           // 0 left, 1 right, 2 centre, 3 decimal
    bool operator==(const TabStop&) const = default;
};

struct ParaState {
    int align = 0;          // 0 left, 1 right, 2 centre, 3 justify
    int leftIndent = 0;     // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;    // \sl: 0 single, > 0 at least (or 240ths of a line), < 0 exactly
    bool lineMultiple = false;   // \slmult1: \sl counts 240ths of a single line
    int tabKind = 0;        // the kind that the next \tx takes
    // The paragraph's tab stops; shared between the groups and paragraphs
    // that hold the same list, so that copies of the state stay small.
    std::shared_ptr<const std::vector<TabStop>> tabs;

    bool operator==(const ParaState&) const = default;
};

enum class Dest { Text, FontTable, ColorTable, Field, FieldInstruction, FieldResult };

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool starred = false;   // "\*" seen at the start of this group
    bool firstWord = true;  // the next control word is the first of the group
};

struct Run {
    QString text;
    CharState ch;
};

struct Paragraph {
    std::vector<Run> runs;
    ParaState para;
    CharState mark;
};

struct FontEntry {
    QString name;
    int charset = 0;
    QString family;         // "roman", "swiss", ...; empty when not given
    int pitch = -1;         // \fprq; -1 when not given
};

// The family words of a font table entry, without their leading "f".
QString FontFamilyWord(const QByteArray& w)
{
    // \fnil names no family: it is what an entry without a family word gets.
    static const char* const names[] = {"froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
    for (const char* n : names)
        if (w == n)
            return QString::fromLatin1(n + 1);
    return QString();
}

struct ColorEntry {
    int r = -1, g = -1, b = -1;
    bool isAuto() const { return r < 0 && g < 0 && b < 0; }
};

QString HyperlinkTarget(const QByteArray& instruction);

class Reader {
public:
    explicit Reader(const QByteArray& in) : in_(in) {}

    RtfReadResult run(QTextDocument* doc);

private:
    // Input
    const QByteArray& in_;
    qsizetype pos_ = 0;

    // Document header
    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    std::vector<ColorEntry> colors_;

    // Groups
    std::vector<Group> stack_;
    int skipDepth_ = 0;   // >0: inside groups being skipped (counted, not stacked)

    // Font table entry being read: the characters given as \uN so far, then
    // the bytes since (read in the code page of the font's character set)
    int curFont_ = -1;
    QString fontText_;
    QByteArray fontName_;
    int fontCharset_ = 0;
    QString fontFamily_;
    int fontPitch_ = -1;
    bool fontHasName_ = false;

    // Colour table entry being read
    ColorEntry curColor_;

    // Instruction of the field being read (\fldinst), as bytes
    QByteArray instruction_;

    // Text
    std::vector<Paragraph> paras_;
    QByteArray pendingBytes_;
    int pendingCodePage_ = 1252;
    CharState pendingState_;
    int ucSkip_ = 0;
    char16_t highSurrogate_ = 0;
    int paragraphsEnded_ = 0;
    int runCount_ = 0;
    ParaState endPara_;       // paragraph state where the text ended
    QString error_;

    Group& top() { return stack_.back(); }

    int codePageFor(const CharState& ch) const
    {
        const int f = ch.font >= 0 ? ch.font : defaultFont_;
        auto it = fonts_.find(f);
        if (it != fonts_.end()) {
            int cp = CodePageOfCharset(it->second.charset);
            if (cp)
                return cp;
        }
        return ansiCodePage_;
    }

    void flushBytes();
    void appendText(const QString& s, const CharState& ch);
    void appendChar(char16_t c);
    void textByte(char b);
    void endParagraph();
    void finishFontEntry();
    void fontNameChar(char16_t c);
    void finishColorEntry();
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    bool pushGroup();
    void popGroup();
    void skipBinary(qint64 n);
    void build(QTextDocument* doc);

    bool inText() const { return skipDepth_ == 0 && (stack_.back().dest == Dest::Text || stack_.back().dest == Dest::FieldResult); }
};

void Reader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    QString s = DecodeBytes(pendingBytes_, pendingCodePage_);
    pendingBytes_.clear();
    appendText(s, pendingState_);
}

// Characters that would not be text of a paragraph: line ends become line
// breaks inside the paragraph, other control characters and the document's
// own internal marks are dropped.
QString CleanText(const QString& in)
{
    QString out;
    out.reserve(in.size());
    for (QChar c : in) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x2028 || u == 0x0B || u == 0x0C) {
            out.append(QChar(0x2028));
        } else if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC
                   || u == 0xFFFE || u == 0xFFFF) {
            continue;
        } else {
            out.append(c);
        }
    }
    return out;
}

void Reader::appendText(const QString& raw, const CharState& ch)
{
    if (raw.isEmpty() || ch.hidden)
        return;
    const QString s = CleanText(raw);
    if (s.isEmpty())
        return;
    if (paras_.empty())
        paras_.emplace_back();
    auto& runs = paras_.back().runs;
    if (runs.empty() || !(runs.back().ch == ch)) {
        if (++runCount_ > RtfMaxRuns) {
            error_ = QStringLiteral("The rich text changes its format too often.");
            return;
        }
        runs.push_back(Run{QString(), ch});
    }
    runs.back().text.append(s);
}

void Reader::appendChar(char16_t c)
{
    flushBytes();
    if (!inText())
        return;
    // Surrogate pairs arrive as two \u escapes; a lone half becomes U+FFFD.
    if (QChar::isHighSurrogate(c)) {
        if (highSurrogate_)
            appendText(QString(QChar(0xFFFD)), top().ch);
        highSurrogate_ = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (highSurrogate_) {
            QString pair;
            pair.append(QChar(highSurrogate_));
            pair.append(QChar(c));
            highSurrogate_ = 0;
            appendText(pair, top().ch);
        } else {
            appendText(QString(QChar(0xFFFD)), top().ch);
        }
        return;
    }
    if (highSurrogate_) {
        appendText(QString(QChar(0xFFFD)), top().ch);
        highSurrogate_ = 0;
    }
    if (c == 0)
        return;
    appendText(QString(QChar(c)), top().ch);
}

void Reader::textByte(char b)
{
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    Group& g = top();
    if (skipDepth_ > 0)
        return;
    switch (g.dest) {
    case Dest::FontTable:
        if (b == ';') {
            finishFontEntry();
        } else {
            fontName_.append(b);
            fontHasName_ = true;
        }
        return;
    case Dest::ColorTable:
        if (b == ';')
            finishColorEntry();
        return;
    case Dest::FieldInstruction:
        if (instruction_.size() < RtfMaxLinkLength)
            instruction_.append(b);
        return;
    case Dest::Text:
    case Dest::FieldResult: {
        if (highSurrogate_) {
            flushBytes();
            appendText(QString(QChar(0xFFFD)), g.ch);
            highSurrogate_ = 0;
        }
        const int cp = codePageFor(g.ch);
        if (!pendingBytes_.isEmpty() && (cp != pendingCodePage_ || !(pendingState_ == g.ch)))
            flushBytes();
        pendingCodePage_ = cp;
        pendingState_ = g.ch;
        pendingBytes_.append(b);
        return;
    }
    default:
        return;
    }
}

void Reader::endParagraph()
{
    flushBytes();
    if (!inText())
        return;
    if (paras_.empty())
        paras_.emplace_back();
    paras_.back().para = top().para;
    paras_.back().mark = top().ch;
    if (paras_.size() >= size_t(RtfMaxParagraphs)) {
        error_ = QStringLiteral("The rich text holds too many paragraphs.");
        return;
    }
    paras_.emplace_back();
    ++paragraphsEnded_;
}

// A character of a font name given as \uN (its fallback bytes are skipped).
void Reader::fontNameChar(char16_t c)
{
    const int cp = CodePageOfCharset(fontCharset_);
    fontText_ += DecodeBytes(fontName_, cp ? cp : ansiCodePage_);
    fontName_.clear();
    if (c != 0)
        fontText_ += QChar(c);
    fontHasName_ = true;
}

void Reader::finishFontEntry()
{
    if (curFont_ >= 0 || fontHasName_) {
        FontEntry e;
        int cp = CodePageOfCharset(fontCharset_);
        e.name = (fontText_ + DecodeBytes(fontName_, cp ? cp : ansiCodePage_)).trimmed();
        e.charset = fontCharset_;
        e.family = fontFamily_;
        e.pitch = fontPitch_;
        const int number = curFont_ >= 0 ? curFont_ : int(fonts_.size());
        fonts_[number] = e;
    }
    curFont_ = -1;
    fontText_.clear();
    fontName_.clear();
    fontCharset_ = 0;
    fontFamily_.clear();
    fontPitch_ = -1;
    fontHasName_ = false;
}

void Reader::finishColorEntry()
{
    colors_.push_back(curColor_);
    curColor_ = ColorEntry();
}

bool Reader::pushGroup()
{
    flushBytes();
    ucSkip_ = 0;
    if (skipDepth_ > 0) {
        ++skipDepth_;
        if (skipDepth_ > 1'000'000)
            skipDepth_ = 1'000'000;
        if (int(stack_.size()) + skipDepth_ > RtfMaxDepth) {
            error_ = QStringLiteral("The rich text is nested too deeply.");
            return false;
        }
        return true;
    }
    if (int(stack_.size()) >= RtfMaxDepth) {
        error_ = QStringLiteral("The rich text is nested too deeply.");
        return false;
    }
    Group g = stack_.back();
    g.starred = false;
    g.firstWord = true;
    stack_.push_back(g);
    return true;
}

void Reader::popGroup()
{
    flushBytes();
    ucSkip_ = 0;
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (stack_.size() <= 1) {
        endPara_ = stack_.empty() ? ParaState() : stack_.back().para;
        stack_.clear();   // the outermost group closed
        return;
    }
    const Dest closing = stack_.back().dest;
    const Dest parent = stack_[stack_.size() - 2].dest;
    if (closing == Dest::FieldInstruction && parent == Dest::Field)
        stack_[stack_.size() - 2].ch.link = HyperlinkTarget(instruction_);
    if (closing == Dest::FontTable && (parent != Dest::FontTable || curFont_ >= 0 || fontHasName_)) {
        if (curFont_ >= 0 || fontHasName_)
            finishFontEntry();
    }
    stack_.pop_back();
}

void Reader::skipBinary(qint64 n)
{
    if (n < 0)
        n = 0;
    const qint64 left = in_.size() - pos_;
    pos_ += qsizetype(std::min(n, left));
}

// The target of a field instruction HYPERLINK "target" (switches such as \l
// or \o after it are ignored); empty for any other field. The target is
// kept as written: what a click may open is decided where it is opened.
QString HyperlinkTarget(const QByteArray& instruction)
{
    const QString text = cp1252::Decode(instruction).trimmed();
    static const QString word = QStringLiteral("HYPERLINK");
    if (!text.startsWith(word, Qt::CaseInsensitive))
        return QString();
    QString rest = text.mid(word.size());
    if (rest.isEmpty() || !rest.at(0).isSpace())
        return QString();
    rest = rest.trimmed();
    QString target;
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
        target = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
    } else {
        const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
        target = end < 0 ? rest : rest.left(end);
    }
    return target.trimmed();
}

// Destinations whose contents are not text of the document.
bool IsSkippedDestination(const QByteArray& w)
{
    static const char* const names[] = {
        "author", "buptim", "comment", "company", "creatim", "doccomm", "footer", "footerf",
        "footerl", "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "header", "headerf",
        "headerl", "headerr", "info", "keywords", "object", "operator", "pict", "printim",
        "revtim", "stylesheet", "subject", "title", "xe", "tc", "txe", "rxe", "bkmkstart",
        "bkmkend", "datafield", "fldinst", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "filetbl", "pgdsctbl", "pn", "panose", "falt", "nonshppict",
        "shppict", "shp", "sp", "atnid", "atnauthor", "annotation", "userprops", "docvar",
        "mmathPr", "wgrffmtfilter", "pnseclvl", "objdata", "result",
    };
    for (const char* n : names)
        if (w == n)
            return true;
    return false;
}

// The UTF-16 unit of \uN. N is a signed 16-bit number (units above 32767 are
// written negative) or, from some writers, the unit itself. Any other number
// names no character: the reader then keeps the fallback text that follows,
// instead of inventing a character from part of the number.
std::optional<char16_t> UnicodeUnit(int n)
{
    if (n < -32768 || n > 65535)
        return std::nullopt;
    return char16_t(n & 0xFFFF);
}

int Saturate(qint64 v)
{
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < -std::numeric_limits<int>::max()) return -std::numeric_limits<int>::max();
    return int(v);
}

void Reader::controlWord(const QByteArray& w, bool hasParam, int param)
{
    Group& g = top();
    const bool first = g.firstWord;
    g.firstWord = false;

    if (skipDepth_ > 0) {
        if (w == "bin" && hasParam)
            skipBinary(param);
        return;
    }

    // Destinations.
    if (first) {
        if (w == "fonttbl") { flushBytes(); g.dest = Dest::FontTable; curFont_ = -1; fontText_.clear(); fontName_.clear(); fontHasName_ = false; return; }
        if (w == "colortbl") { flushBytes(); g.dest = Dest::ColorTable; curColor_ = ColorEntry(); return; }
        if (w == "field") { flushBytes(); if (g.dest == Dest::Text || g.dest == Dest::FieldResult) g.dest = Dest::Field; return; }
        if (w == "fldrslt") { flushBytes(); if (g.dest == Dest::Field) g.dest = Dest::FieldResult; return; }
        if (w == "fldinst" && g.dest == Dest::Field) { flushBytes(); g.dest = Dest::FieldInstruction; instruction_.clear(); return; }
        if (g.starred || IsSkippedDestination(w)) {
            // A known non-text destination, or an unknown one marked \*.
            flushBytes();
            stack_.pop_back();
            skipDepth_ = 1;
            if (w == "bin" && hasParam)
                skipBinary(param);
            return;
        }
    }
    if (g.dest == Dest::Field || g.dest == Dest::FieldInstruction) {
        // Between \field and \fldrslt only destinations and the
        // instruction's text matter.
        if (w == "bin" && hasParam)
            skipBinary(param);
        return;
    }

    if (g.dest == Dest::FontTable) {
        if (w == "f") { if (curFont_ >= 0 || fontHasName_) finishFontEntry(); curFont_ = std::max(0, param); }
        else if (w == "fcharset") fontCharset_ = std::clamp(param, 0, 255);
        else if (w == "fprq") fontPitch_ = std::clamp(param, 0, 2);
        else if (const QString family = FontFamilyWord(w); !family.isEmpty()) fontFamily_ = family;
        else if (w == "bin" && hasParam) skipBinary(param);
        else if (w == "u" && hasParam) {
            if (const auto unit = UnicodeUnit(param)) { fontNameChar(*unit); ucSkip_ = g.uc; }
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (w == "red") curColor_.r = v;
        else if (w == "green") curColor_.g = v;
        else if (w == "blue") curColor_.b = v;
        else if (w == "bin" && hasParam) skipBinary(param);
        return;
    }

    // A control word in the text counts as one character to skip after \uN.
    if (ucSkip_ > 0 && w != "u") {
        --ucSkip_;
        if (w == "bin" && hasParam)
            skipBinary(param);
        return;
    }

    CharState& ch = g.ch;
    ParaState& pa = g.para;
    const bool on = !hasParam || param != 0;
    auto setChar = [&](auto apply) { flushBytes(); apply(); };

    if (w == "par" || w == "sect" || w == "page" || w == "row") { endParagraph(); return; }
    if (w == "line") { appendChar(0x2028); return; }
    if (w == "tab" || w == "cell") { appendChar(u'\t'); return; }
    if (w == "u" && hasParam) {
        if (const auto unit = UnicodeUnit(param)) {
            appendChar(*unit);
            ucSkip_ = g.uc;
        }
        return;
    }
    if (w == "uc") { g.uc = std::clamp(param, 0, 32); return; }
    if (w == "bin") { flushBytes(); skipBinary(hasParam ? param : 0); return; }
    if (w == "ansicpg") { if (param > 0) ansiCodePage_ = param; return; }
    if (w == "deff") { defaultFont_ = std::max(0, param); return; }
    if (w == "emdash") { appendChar(0x2014); return; }
    if (w == "endash") { appendChar(0x2013); return; }
    if (w == "lquote") { appendChar(0x2018); return; }
    if (w == "rquote") { appendChar(0x2019); return; }
    if (w == "ldblquote") { appendChar(0x201C); return; }
    if (w == "rdblquote") { appendChar(0x201D); return; }
    if (w == "bullet") { appendChar(0x2022); return; }
    if (w == "emspace") { appendChar(0x2003); return; }
    if (w == "enspace") { appendChar(0x2002); return; }

    if (w == "plain") { setChar([&] { ch = CharState(); }); return; }
    if (w == "f") { setChar([&] { ch.font = std::max(0, param); }); return; }
    if (w == "fs") { setChar([&] { ch.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24; }); return; }
    if (w == "b") { setChar([&] { ch.bold = on; }); return; }
    if (w == "i") { setChar([&] { ch.italic = on; }); return; }
    if (w == "ul" || w == "uld" || w == "uldash" || w == "uldashd" || w == "uldashdd" || w == "uldb"
        || w == "ulth" || w == "ulw" || w == "ulwave") { setChar([&] { ch.underline = on; }); return; }
    if (w == "ulnone") { setChar([&] { ch.underline = false; }); return; }
    if (w == "strike" || w == "striked") { setChar([&] { ch.strike = on; }); return; }
    if (w == "protect") { setChar([&] { ch.protect = on; }); return; }
    if (w == "v") { setChar([&] { ch.hidden = on; }); return; }
    if (w == "super") { setChar([&] { ch.script = on ? 1 : 0; }); return; }
    if (w == "sub") { setChar([&] { ch.script = on ? 2 : 0; }); return; }
    if (w == "nosupersub") { setChar([&] { ch.script = 0; }); return; }
    if (w == "up") { setChar([&] { ch.offset = hasParam ? std::clamp(param, -3276, 3276) : 6; }); return; }
    if (w == "dn") { setChar([&] { ch.offset = -(hasParam ? std::clamp(param, -3276, 3276) : 6); }); return; }
    if (w == "cf") { setChar([&] { ch.color = std::max(0, param); }); return; }
    if (w == "highlight" || w == "cb") { setChar([&] { ch.highlight = std::max(0, param); }); return; }
    if (w == "caps") { setChar([&] { ch.caps = on ? 1 : (ch.caps == 1 ? 0 : ch.caps); }); return; }
    if (w == "scaps") { setChar([&] { ch.caps = on ? 2 : (ch.caps == 2 ? 0 : ch.caps); }); return; }
    // \expnd counts quarter points, \expndtw twips; writers give both, the
    // second one last.
    if (w == "expnd") { setChar([&] { ch.spacing = std::clamp(param, -3276, 3276) * 5; }); return; }
    if (w == "expndtw") { setChar([&] { ch.spacing = std::clamp(param, -16380, 16380); }); return; }

    if (w == "pard") { flushBytes(); pa = ParaState(); return; }
    if (w == "ql") { pa.align = 0; return; }
    if (w == "qr") { pa.align = 1; return; }
    if (w == "qc") { pa.align = 2; return; }
    if (w == "qj" || w == "qd") { pa.align = 3; return; }
    if (w == "li") { pa.leftIndent = std::clamp(param, -31680, 31680); return; }
    if (w == "ri") { pa.rightIndent = std::clamp(param, -31680, 31680); return; }
    if (w == "fi") { pa.firstIndent = std::clamp(param, -31680, 31680); return; }
    if (w == "sb") { pa.spaceBefore = std::clamp(param, 0, 31680); return; }
    if (w == "sa") { pa.spaceAfter = std::clamp(param, 0, 31680); return; }
    if (w == "sl") { pa.lineSpacing = hasParam ? std::clamp(param, -31680, 31680) : 0; return; }
    if (w == "slmult") { pa.lineMultiple = on; return; }
    if (w == "tqr") { pa.tabKind = 1; return; }
    if (w == "tqc") { pa.tabKind = 2; return; }
    if (w == "tqdec") { pa.tabKind = 3; return; }
    if (w == "tx" || w == "tb") {
        // A bar tab (\tb) draws a line, no stop: only its kind is used up.
        const int kind = pa.tabKind;
        pa.tabKind = 0;
        const size_t held = pa.tabs ? pa.tabs->size() : 0;
        if (w == "tb" || held >= size_t(RtfMaxTabStops))
            return;
        auto tabs = std::make_shared<std::vector<TabStop>>();
        tabs->reserve(held + 1);
        if (pa.tabs)
            *tabs = *pa.tabs;
        tabs->push_back(TabStop{std::clamp(param, 0, 31680), kind});
        pa.tabs = std::move(tabs);
        return;
    }
    // Everything else (document and section settings, tabs, languages, list
    // numbering, ...) does not change what the document holds here.
}

void Reader::controlSymbol(char c)
{
    Group& g = top();
    const bool first = g.firstWord;
    g.firstWord = false;
    if (c == '*') {
        if (first)
            g.starred = true;
        g.firstWord = first;   // the destination word still counts as first
        return;
    }
    if (skipDepth_ > 0)
        return;
    switch (c) {
    case '\\': case '{': case '}':
        textByte(c);
        return;
    case '~':
        if (ucSkip_ > 0) { --ucSkip_; return; }
        appendChar(0x00A0);
        return;
    case '-':
        if (ucSkip_ > 0) { --ucSkip_; return; }
        appendChar(0x00AD);
        return;
    case '_':
        if (ucSkip_ > 0) { --ucSkip_; return; }
        appendChar(0x2011);
        return;
    case '\r': case '\n':
        if (ucSkip_ > 0) { --ucSkip_; return; }
        endParagraph();
        return;
    case '\t':
        if (ucSkip_ > 0) { --ucSkip_; return; }
        appendChar(u'\t');
        return;
    default:
        return;   // \: \| and unknown symbols
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

RtfReadResult Reader::run(QTextDocument* doc)
{
    RtfReadResult result;
    if (in_.size() > RtfMaxInput) {
        result.error = QStringLiteral("The rich text is too large.");
        return result;
    }
    if (!RtfLooksLike(in_)) {
        result.error = QStringLiteral("The text is not rich text (RTF).");
        return result;
    }
    while (pos_ < in_.size() && in_[pos_] != '{')
        ++pos_;

    stack_.push_back(Group());
    bool started = false;   // the outermost group opened
    bool closed = false;    // ... and closed again

    const qsizetype n = in_.size();
    while (pos_ < n && !closed && error_.isEmpty()) {
        const char c = in_[pos_++];
        if (c == '{') {
            if (!started) { started = true; continue; }
            if (!pushGroup()) {
                result.error = error_;
                return result;
            }
        } else if (c == '}') {
            popGroup();
            if (stack_.empty())
                closed = true;
        } else if (c == '\\') {
            if (pos_ >= n)
                break;
            const char d = in_[pos_];
            if (IsLetter(d)) {
                QByteArray word;
                while (pos_ < n && IsLetter(in_[pos_])) {
                    if (word.size() < 32)
                        word.append(in_[pos_]);
                    ++pos_;
                }
                bool hasParam = false;
                bool negative = false;
                qint64 value = 0;
                if (pos_ < n && in_[pos_] == '-' && pos_ + 1 < n && IsDigit(in_[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                while (pos_ < n && IsDigit(in_[pos_])) {
                    hasParam = true;
                    if (value < (qint64(1) << 40))
                        value = value * 10 + (in_[pos_] - '0');
                    ++pos_;
                }
                if (pos_ < n && in_[pos_] == ' ')
                    ++pos_;
                const int param = Saturate(negative ? -value : value);
                controlWord(word, hasParam, param);
                if (stack_.empty())
                    closed = true;
            } else if (d == '\'') {
                ++pos_;
                int hi = pos_ < n ? HexValue(in_[pos_]) : -1;
                int lo = pos_ + 1 < n ? HexValue(in_[pos_ + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    pos_ += 2;
                    top().firstWord = false;
                    textByte(char(hi * 16 + lo));
                } else if (hi >= 0) {
                    ++pos_;
                }
            } else {
                ++pos_;
                controlSymbol(d);
            }
        } else if (c == '\r' || c == '\n' || c == 0) {
            // Line ends in RTF text are not part of the document.
        } else {
            top().firstWord = false;
            if (c == '\t') {
                if (ucSkip_ > 0) { --ucSkip_; continue; }
                appendChar(u'\t');
            } else {
                textByte(c);
            }
        }
    }
    flushBytes();
    if (!error_.isEmpty()) {
        result.error = error_;
        return result;
    }
    if (!closed && !stack_.empty())
        endPara_ = top().para;
    if (!closed) {
        result.truncated = true;
        result.error = QStringLiteral("The rich text ends early; what was read is kept.");
    }
    build(doc);
    result.ok = true;
    return result;
}

void Reader::build(QTextDocument* doc)
{
    // Rich-edit controls end their text with a paragraph mark of their own;
    // the empty paragraph after the last \par is not a paragraph of the text.
    if (paragraphsEnded_ > 0 && !paras_.empty() && paras_.back().runs.empty())
        paras_.pop_back();
    if (paras_.empty())
        paras_.emplace_back();

    // A paragraph without its own \par takes the state where the text ended.
    const bool lastOpen = paras_.size() > size_t(paragraphsEnded_);
    if (lastOpen) {
        paras_.back().para = endPara_;
        if (!paras_.back().runs.empty())
            paras_.back().mark = paras_.back().runs.back().ch;
    }

    auto fontName = [&](int f) -> QString {
        auto it = fonts_.find(f >= 0 ? f : defaultFont_);
        if (it == fonts_.end() && f >= 0)
            it = fonts_.find(defaultFont_);
        return it != fonts_.end() ? it->second.name : QString();
    };
    auto fontEntry = [&](int f) -> const FontEntry* {
        auto it = fonts_.find(f >= 0 ? f : defaultFont_);
        return it != fonts_.end() ? &it->second : nullptr;
    };
    auto fontCharset = [&](int f) -> int {
        const FontEntry* e = fontEntry(f);
        return e ? e->charset : 0;
    };
    auto colorOf = [&](int index, QColor* out) -> bool {
        if (index <= 0 || index >= int(colors_.size()))
            return false;
        const ColorEntry& e = colors_[size_t(index)];
        if (e.isAuto())
            return false;
        *out = QColor(std::max(0, e.r), std::max(0, e.g), std::max(0, e.b));
        return true;
    };
    auto charFormat = [&](const CharState& ch) {
        QTextCharFormat f;
        const QString face = fontName(ch.font);
        if (!face.isEmpty())
            RtfSetFormatFace(f, face);
        f.setProperty(RtfCharsetProperty, fontCharset(ch.font));
        f.setFontPointSize(ch.halfPoints / 2.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        f.setFontStrikeOut(ch.strike);
        if (ch.script == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (ch.script == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (ch.offset != 0) {
            f.setProperty(RtfOffsetProperty, ch.offset * 10);
            f.setBaselineOffset(ch.offset * 100.0 / std::max(1, ch.halfPoints));
        }
        if (ch.protect)
            f.setProperty(RtfProtectedProperty, true);
        if (ch.caps == 1)
            f.setFontCapitalization(QFont::AllUppercase);
        else if (ch.caps == 2)
            f.setFontCapitalization(QFont::SmallCaps);
        if (ch.spacing != 0) {
            // Laid out in pixels of 96 dots per inch: 15 twips each.
            f.setProperty(RtfSpacingProperty, ch.spacing);
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(ch.spacing / 15.0);
        }
        if (const FontEntry* e = fontEntry(ch.font)) {
            if (!e->family.isEmpty())
                f.setProperty(RtfFamilyProperty, e->family);
            if (e->pitch >= 0)
                f.setProperty(RtfPitchProperty, e->pitch);
        }
        QColor c;
        if (colorOf(ch.color, &c))
            f.setForeground(c);
        if (colorOf(ch.highlight, &c))
            f.setBackground(c);
        if (!ch.link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(ch.link);
        }
        return f;
    };
    auto blockFormat = [&](const ParaState& p) {
        QTextBlockFormat f;
        switch (p.align) {
        case 1: f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
        case 2: f.setAlignment(Qt::AlignHCenter); break;
        case 3: f.setAlignment(Qt::AlignJustify); break;
        default: f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
        }
        // Twips to the document's pixels at 96 dots per inch (15 twips each).
        if (p.leftIndent) f.setLeftMargin(p.leftIndent / 15.0);
        if (p.rightIndent) f.setRightMargin(p.rightIndent / 15.0);
        if (p.firstIndent) f.setTextIndent(p.firstIndent / 15.0);
        if (p.spaceBefore) f.setTopMargin(p.spaceBefore / 15.0);
        if (p.spaceAfter) f.setBottomMargin(p.spaceAfter / 15.0);
        if (p.lineSpacing < 0)
            f.setLineHeight(-p.lineSpacing / 15.0, QTextBlockFormat::FixedHeight);
        else if (p.lineSpacing > 0 && p.lineMultiple)
            f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(p.lineSpacing / 15.0, QTextBlockFormat::MinimumHeight);
        if (p.tabs && !p.tabs->empty()) {
            QList<QTextOption::Tab> tabs;
            for (const TabStop& t : *p.tabs) {
                const qreal at = t.position / 15.0;
                switch (t.kind) {
                case 1: tabs.append(QTextOption::Tab(at, QTextOption::RightTab)); break;
                case 2: tabs.append(QTextOption::Tab(at, QTextOption::CenterTab)); break;
                case 3: tabs.append(QTextOption::Tab(at, QTextOption::DelimiterTab, QLatin1Char('.'))); break;
                default: tabs.append(QTextOption::Tab(at, QTextOption::LeftTab)); break;
                }
            }
            f.setTabPositions(tabs);
        }
        return f;
    };

    doc->clear();
    const QString defFace = fontName(-1);
    if (!defFace.isEmpty()) {
        QFont df = doc->defaultFont();
        df.setFamilies(QStringList{defFace});
        doc->setDefaultFont(df);
    }
    QTextCursor cur(doc);
    cur.beginEditBlock();
    bool firstBlock = true;
    for (const Paragraph& p : paras_) {
        const QTextBlockFormat bf = blockFormat(p.para);
        const QTextCharFormat mf = charFormat(p.mark);
        if (firstBlock) {
            cur.setBlockFormat(bf);
            cur.setBlockCharFormat(mf);
            firstBlock = false;
        } else {
            cur.insertBlock(bf, mf);
        }
        for (const Run& r : p.runs)
            cur.insertText(r.text, charFormat(r.ch));
    }
    cur.endEditBlock();
}

}  // namespace

bool RtfLooksLike(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool RtfLooksLike(const QString& text)
{
    return RtfLooksLike(text.left(64).toLatin1());
}

RtfReadResult RtfToDocument(const QByteArray& rtf, QTextDocument* doc)
{
    RtfReadResult r;
    if (!doc) {
        r.error = QStringLiteral("No document to read into.");
        return r;
    }
    Reader reader(rtf);
    return reader.run(doc);
}

RtfReadResult RtfToDocument(const QString& rtf, QTextDocument* doc)
{
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const int b = cp1252::FromChar(rtf[i]);
        if (b >= 0) {
            bytes += char(b);
        } else {
            bytes += "\\u";
            bytes += QByteArray::number(int(qint16(rtf[i].unicode())));
            bytes += '?';
        }
    }
    return RtfToDocument(bytes, doc);
}
