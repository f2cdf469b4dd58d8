// RTF reader and writer: the corpus of rich-edit RTF, format cases, escapes
// and malformed input.
#include "fixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDirIterator>

namespace {

// The colour table starts with an empty entry, so \cf1 is red and \cf2 blue, while \cf0 stays the
// automatic colour; \f0 makes Arial the default, and \fs20 gives 20 half-points, that is 10 pt.
const char* kHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
                    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}\r\n"
                    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// The closing \par adds no empty paragraph; FinalParagraphMarkAddsNoEmptyParagraph checks that
// rule.
QByteArray Wrap(const QByteArray& body) { return QByteArray(kHead) + body + "\\par\r\n}\r\n"; }

// The facts of the first occurrence of a marker character.
CharFacts FactsAt(const QTextDocument& doc, QChar marker)
{
    // Takes the first match only; when the marker is missing it records a failure and returns
    // default facts, so the caller's check fails instead of reading out of range.
    for (const CharFacts& c : CharsOf(doc))
        if (c.ch == marker)
            return c;
    ADD_FAILURE() << "marker not found: " << QString(marker).toStdString();
    return CharFacts();
}

// Sorting the names gives a fixed test order and stable traces, because QDirIterator does not
// promise any order.
QStringList CorpusFiles()
{
    QStringList files;
    QDirIterator it(CorpusDir(), QStringList{"*.rtf"}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

}  // namespace

// Every sample reads, writes, and reads back to the same characters, formats
// and paragraphs; writing the re-read document gives the same RTF again.
TEST(RtfCorpus, RoundTripKeepsTextAndFormats)
{
    const QStringList files = CorpusFiles();
    // Asking for at least 8 samples means a missing or emptied corpus directory fails instead of
    // passing with nothing tested.
    ASSERT_GE(files.size(), 8);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QTextDocument first;
        const RtfReadResult r = RtfToDocument(ReadFileBytes(path), &first);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(r.truncated);
        const QByteArray written = DocumentToRtf(&first);
        QTextDocument second;
        const RtfReadResult r2 = RtfToDocument(written, &second);
        ASSERT_TRUE(r2.ok) << r2.error.toStdString();
        EXPECT_FALSE(r2.truncated);
        ExpectSameDocument(first, second, path.toStdString());
        // A second write equal to the first shows that the reader keeps everything the writer
        // emits and that the writer gives the same bytes for equal documents.
        EXPECT_EQ(DocumentToRtf(&second), written);
    }
}

TEST(RtfCorpus, ReadsWhatTheSamplesHold)
{
    // In the expected text, '|' separates paragraphs and '/' stands for a line break inside a
    // paragraph, as TextOf renders them.
    struct Case { const char* file; const char* text; };
    const Case cases[] = {
        {"plain.rtf", "Hello world"},
        {"formats.rtf", "Bingo Night|Plain bold italic underlined struck green blue courier|Right aligned|"
                        "Justified text that is long enough to wrap across the width of a small field on the card.|Small print"},
        {"breaks.rtf", "First line/Second line|Col1\tCol2\tCol3||After an empty paragraph"},
        {"escapes.rtf", "Caf\u00e9 costs \u20ac 5 \u2013 \u201cquoted\u201d {braces} back\\slash|"
                        "Euro \u20ac  Hiragana \u3042\u3044 \u4e2d wide smile \U0001F600|ab symbol"},
        {"cyrillic.rtf", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        {"destinations.rtf", "Visit our page now.|Binary after"},
        {"script.rtf", "H2O and x2 and raised lowered grouped bold plain reset|Indented paragraph"},
        {"empty.rtf", ""},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(ReadFileBytes(CorpusDir() + "/" + c.file), &doc).ok) << c.file;
        EXPECT_EQ(TextOf(doc), QString::fromUtf8(c.text)) << c.file;
    }
}

TEST(RtfCorpus, FormatsOfTheFormatsSample)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(ReadFileBytes(CorpusDir() + "/formats.rtf"), &doc).ok);
    std::vector<int> aligns;
    for (const BlockFacts& b : BlocksOf(doc))
        aligns.push_back(b.align);
    // The alignment codes follow the table in EachAttributeAloneAndCombinedRoundTrips: 0 is left,
    // 1 right, 2 centre and 3 justify.
    EXPECT_EQ(aligns, (std::vector<int>{2, 0, 1, 3, 0}));

    const auto chars = CharsOf(doc);
    // Rebuilds the concatenated text on each call and maps the first occurrence of the word to its
    // CharFacts, which relies on chars holding exactly one entry per character.
    auto at = [&](const QString& word) {
        const QString all = [&] { QString s; for (auto& c : chars) s += c.ch; return s; }();
        const qsizetype i = all.indexOf(word);
        EXPECT_GE(i, 0) << word.toStdString();
        return i >= 0 ? chars[size_t(i)] : CharFacts();
    };
    CharFacts title = at("Bingo");
    EXPECT_TRUE(title.bold && title.italic);
    // Colours compare as 0xRRGGBB integers, and -1 (as for "Plain") means no colour was set.
    EXPECT_EQ(title.color, 0xFF0000);
    // Sizes are in half-points, so 24 is 12 pt.
    EXPECT_EQ(title.halfPoints, 24);
    EXPECT_EQ(title.face, "Arial");
    CharFacts plain = at("Plain");
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline || plain.strike);
    EXPECT_EQ(plain.face, "Times New Roman");
    EXPECT_EQ(plain.color, -1);
    EXPECT_TRUE(at("bold").bold);
    EXPECT_TRUE(at("italic").italic);
    EXPECT_TRUE(at("underlined").underline);
    EXPECT_TRUE(at("struck").strike);
    EXPECT_EQ(at("green").color, 0x008000);
    CharFacts courier = at("courier");
    EXPECT_EQ(courier.face, "Courier New");
    EXPECT_EQ(courier.halfPoints, 28);
    EXPECT_EQ(courier.color, 0x0000FF);
    EXPECT_EQ(at("Small").halfPoints, 16);
}

TEST(RtfCorpus, ScriptOffsetsAndIndents)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(ReadFileBytes(CorpusDir() + "/script.rtf"), &doc).ok);
    const auto chars = CharsOf(doc);
    // Index 1 is the '2' of the leading "H2O"; script 2 is subscript and 1 superscript, as \sub
    // and \super read in ControlWordsReadIntoFormats.
    EXPECT_EQ(chars[1].ch, QChar('2'));
    EXPECT_EQ(chars[1].script, 2);
    EXPECT_EQ(chars[2].script, 0);
    QString all;
    for (auto& c : chars) all += c.ch;
    EXPECT_EQ(chars[size_t(all.indexOf("x2") + 1)].script, 1);
    EXPECT_EQ(chars[size_t(all.indexOf("raised"))].offsetTwips, 60);
    EXPECT_EQ(chars[size_t(all.indexOf("lowered"))].offsetTwips, -40);
    EXPECT_TRUE(chars[size_t(all.indexOf("grouped"))].bold);
    EXPECT_FALSE(chars[size_t(all.indexOf("plain"))].bold);
    // "reset" is checked for both size and face, so it cannot pass by matching the header's 20
    // half-points of Arial through chance.
    EXPECT_EQ(chars[size_t(all.indexOf("reset"))].halfPoints, 30);
    EXPECT_EQ(chars[size_t(all.indexOf("reset"))].face, "Arial");
    const auto blocks = BlocksOf(doc);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1], (BlockFacts{0, 720, 360, -360, 120, 60, {}, {}}));
}

// Each attribute alone and in combination, set on a document, survives
// writing and reading.
TEST(RtfFormats, EachAttributeAloneAndCombinedRoundTrips)
{
    struct Case {
        const char* name;
        std::function<void(QTextCharFormat&)> apply;
        const char* expectWord;   // a control word the writer must use
    };
    // expectWord is a literal fragment of the writer's output; size 11.5 pt becomes \fs23 because
    // the writer counts half-points (11.5 × 2 = 23).
    const std::vector<Case> cases = {
        {"bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }, "\\b "},
        {"italic", [](QTextCharFormat& f) { f.setFontItalic(true); }, "\\i "},
        {"underline", [](QTextCharFormat& f) { f.setFontUnderline(true); }, "\\ul "},
        {"strikeout", [](QTextCharFormat& f) { f.setFontStrikeOut(true); }, "\\strike "},
        {"superscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }, "\\super "},
        {"subscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }, "\\sub "},
        {"size", [](QTextCharFormat& f) { f.setFontPointSize(11.5); }, "\\fs23 "},
        {"colour", [](QTextCharFormat& f) { f.setForeground(QColor(12, 34, 56)); }, "\\red12\\green34\\blue56;"},
        {"face", [](QTextCharFormat& f) { f.setFontFamilies(QStringList{"Courier New"}); }, "Courier New;"},
        // Installed faces may be named beyond Windows-1252.
        {"face beyond Windows-1252", [](QTextCharFormat& f) {
             f.setFontFamilies(QStringList{QString::fromUtf8("\u6587\u6cc9\u9a7f Z\u00e9n \u0425\u0435\u0439")});
         }, "\\u25991?"},
        {"face with a Cyrillic character set", [](QTextCharFormat& f) {
             f.setFontFamilies(QStringList{QString::fromUtf8("Caf\u00e9 \u0417")});
             f.setProperty(RtfCharsetProperty, 204);
         }, "\\fcharset204 Caf\\u233?"},
        {"highlight", [](QTextCharFormat& f) { f.setBackground(QColor(255, 255, 0)); }, "\\highlight"},
        {"raised", [](QTextCharFormat& f) { f.setProperty(RtfOffsetProperty, 60); }, "\\up6 "},
        {"lowered", [](QTextCharFormat& f) { f.setProperty(RtfOffsetProperty, -80); }, "\\dn8 "},
        {"protected", [](QTextCharFormat& f) { f.setProperty(RtfProtectedProperty, true); }, "\\protect "},
        {"all", [](QTextCharFormat& f) {
             f.setFontWeight(QFont::Bold); f.setFontItalic(true); f.setFontUnderline(true);
             f.setFontStrikeOut(true); f.setFontPointSize(36); f.setForeground(QColor(255, 0, 0));
             f.setFontFamilies(QStringList{"Times New Roman"}); f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
         }, "\\b\\i\\ul\\strike"},
    };
    const struct { const char* name; Qt::Alignment align; int code; } aligns[] = {
        {"left", Qt::AlignLeft, 0}, {"right", Qt::AlignRight, 1}, {"centre", Qt::AlignHCenter, 2}, {"justify", Qt::AlignJustify, 3},
    };
    // Each of the 16 formats is crossed with each of the 4 alignments, giving 64 documents, so no
    // format is checked under one alignment only.
    for (const Case& c : cases) {
        for (const auto& a : aligns) {
            SCOPED_TRACE(std::string(c.name) + "/" + a.name);
            QTextDocument doc;
            QFont df("Arial");
            df.setPointSize(10);
            doc.setDefaultFont(df);
            QTextCursor cur(&doc);
            QTextBlockFormat bf;
            bf.setAlignment(a.align);
            cur.setBlockFormat(bf);
            QTextCharFormat base;
            base.setFontFamilies(QStringList{"Arial"});
            base.setFontPointSize(10);
            cur.insertText("plain ", base);
            QTextCharFormat f = base;
            c.apply(f);
            // The marked run sits between plain runs and then opens the second paragraph, so the
            // writer must turn the format on and off within a paragraph and carry it across a
            // paragraph mark.
            cur.insertText("marked", f);
            cur.insertText(" after", base);
            cur.insertBlock(bf, base);
            cur.insertText("second", f);

            const QByteArray rtf = DocumentToRtf(&doc);
            // Checking the control word proves the writer uses that word, which a successful round
            // trip alone would not show.
            EXPECT_TRUE(rtf.contains(c.expectWord)) << rtf.constData();
            QTextDocument back;
            ASSERT_TRUE(RtfToDocument(rtf, &back).ok);
            ExpectSameDocument(doc, back, c.name);
            EXPECT_EQ(BlocksOf(back)[0].align, a.code);
        }
    }
}

// Single control words read into the format they name.
TEST(RtfFormats, ControlWordsReadIntoFormats)
{
    struct Case { const char* body; std::function<bool(const CharFacts&)> check; };
    const std::vector<Case> cases = {
        {"\\b X", [](const CharFacts& c) { return c.bold && !c.italic; }},
        {"\\b\\b0 X", [](const CharFacts& c) { return !c.bold; }},
        {"\\i X", [](const CharFacts& c) { return c.italic; }},
        {"\\ul X", [](const CharFacts& c) { return c.underline; }},
        {"\\ulw X", [](const CharFacts& c) { return c.underline; }},
        {"\\ul\\ulnone X", [](const CharFacts& c) { return !c.underline; }},
        {"\\ul\\ul0 X", [](const CharFacts& c) { return !c.underline; }},
        {"\\strike X", [](const CharFacts& c) { return c.strike; }},
        {"\\fs30 X", [](const CharFacts& c) { return c.halfPoints == 30; }},
        {"\\fs X", [](const CharFacts& c) { return c.halfPoints == 24; }},
        {"\\cf1 X", [](const CharFacts& c) { return c.color == 0xFF0000; }},
        {"\\cf2\\cf0 X", [](const CharFacts& c) { return c.color == -1; }},
        {"\\cf99 X", [](const CharFacts& c) { return c.color == -1; }},
        {"\\f1 X", [](const CharFacts& c) { return c.face == "Courier New"; }},
        {"\\f7 X", [](const CharFacts& c) { return c.face == "Arial"; }},
        {"\\super X", [](const CharFacts& c) { return c.script == 1; }},
        {"\\sub X", [](const CharFacts& c) { return c.script == 2; }},
        {"\\b\\i\\fs40\\cf1\\plain X", [](const CharFacts& c) { return !c.bold && !c.italic && c.halfPoints == 24 && c.color == -1 && c.face == "Arial"; }},
        {"{\\b inner}X", [](const CharFacts& c) { return !c.bold && c.halfPoints == 20; }},
        {"{\\b X}", [](const CharFacts& c) { return c.bold; }},
        {"\\v hidden\\v0 X", [](const CharFacts& c) { return !c.bold; }},
        {"\\highlight2 X", [](const CharFacts& c) { return c.highlight == 0x0000FF; }},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        const RtfReadResult r = RtfToDocument(Wrap(c.body), &doc);
        ASSERT_TRUE(r.ok) << c.body;
        const CharFacts x = FactsAt(doc, QChar('X'));
        EXPECT_TRUE(c.check(x)) << c.body << " -> " << Show(x);
    }
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(Wrap("\\v hidden\\v0 X"), &doc).ok);
    EXPECT_EQ(TextOf(doc), "X");
}

TEST(RtfFormats, ParagraphPropertiesFollowParAndPard)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(Wrap("\\qc A\\par B\\par\\pard C\\par\\qr D\\par\\qj E\\par {\\qc F\\par}G"), &doc).ok);
    std::vector<int> aligns;
    for (const BlockFacts& b : BlocksOf(doc))
        aligns.push_back(b.align);
    EXPECT_EQ(TextOf(doc), "A|B|C|D|E|F|G");
    // Traced: \qc centres A, and \par carries it over to B; \pard resets C to left; \qr and \qj
    // give D and E; the group centres F, and its closing brace restores \qj for G, giving
    // 2,2,0,1,3,2,3.
    EXPECT_EQ(aligns, (std::vector<int>{2, 2, 0, 1, 3, 2, 3}));
}

TEST(RtfFormats, FinalParagraphMarkAddsNoEmptyParagraph)
{
    // One closing \par ends the last paragraph without opening another; a second \par leaves one
    // empty paragraph, hence "Hello|".
    const struct { const char* rtf; const char* text; } cases[] = {
        {"{\\rtf1 Hello\\par}", "Hello"},
        {"{\\rtf1 Hello\\par\\par}", "Hello|"},
        {"{\\rtf1 Hello}", "Hello"},
        {"{\\rtf1 \\par}", ""},
        {"{\\rtf1 }", ""},
        {"{\\rtf1 A\\par B}", "A|B"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(QByteArray(c.rtf), &doc).ok) << c.rtf;
        EXPECT_EQ(TextOf(doc), QString(c.text)) << c.rtf;
        // and the writer keeps the paragraph count
        QTextDocument back;
        // Reading the written output back keeps the same paragraph count, so the writer must not
        // add a final empty paragraph either.
        ASSERT_TRUE(RtfToDocument(DocumentToRtf(&doc), &back).ok);
        EXPECT_EQ(TextOf(back), QString(c.text)) << c.rtf;
    }
}

TEST(RtfEscapes, HexUnicodeAndSymbols)
{
    struct Case { QByteArray body; QString text; };
    const std::vector<Case> cases = {
        {"\\'e9t\\'e9", QString::fromUtf8("\u00e9t\u00e9")},
        {"\\'80\\'85\\'99\\'9f", QString::fromUtf8("\u20ac\u2026\u2122\u0178")},
        {"\\'81\\'8d", QString::fromUtf8("\u0081\u008d")},
        {"\\u8364?x", QString::fromUtf8("\u20acx")},
        {"\\u8364 ?x", QString::fromUtf8("\u20acx")},
        {"\\uc0\\u8364 x", QString::fromUtf8("\u20acx")},
        {"\\uc2\\u8364 abx", QString::fromUtf8("\u20acx")},
        {"\\uc2\\u8364\\'80\\'81x", QString::fromUtf8("\u20acx")},
        {"\\u8364{x}", QString::fromUtf8("\u20acx")},                // a brace ends the skipping
        {"\\u-4064?", QString(QChar(0xF020))},
        {"\\u-10179?\\u-8704?", QString::fromUtf8("\U0001F600")},
        {"\\u-10179?x", QString::fromUtf8("\ufffdx")},               // lone high surrogate
        {"\\u-8704?", QString::fromUtf8("\ufffd")},                 // lone low surrogate
        {"a\\~b\\-c\\_d", QString::fromUtf8("a\u00a0b\u00adc\u2011d")},
        {"\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet", QString::fromUtf8("\u2014\u2013\u2018\u2019\u201c\u201d\u2022")},
        {"\\\\\\{\\}", "\\{}"},
        {"a\\tab b", "a\tb"},
        {"a\\line b", "a/b"},
        {"a\\'0ab", "a/b"},                                        // a line feed byte breaks the line, not the paragraph
        {"a\\'zzb", "azzb"},                                       // not hex: the escape is dropped
        {"a\\u0?b", "ab"},
        {"a\\u0 b", "a"},                                         // the b is the fallback
        {"tab\tchar", "tab\tchar"},
        {"line\r\nends", "lineends"},
    };
    // Wrap adds the header and the final \par, so each expected text is one paragraph unless the
    // body breaks it.
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(Wrap(c.body), &doc).ok) << c.body.constData();
        EXPECT_EQ(TextOf(doc), c.text) << c.body.constData();
    }
}

// \uN with N outside a 16-bit unit names no character: the fallback text
// stands, in the text and in a font name (N & 0xFFFF would invent one: 65601
// would read as 'A').
TEST(RtfEscapes, UnicodeOutOfRangeKeepsTheFallback)
{
    struct Case { QByteArray body; QString text; };
    const std::vector<Case> cases = {
        {"\\u65601?x", "?x"},
        {"\\u-32769?x", "?x"},
        {"\\u-65471?x", "?x"},                                      // -65471 & 0xFFFF is 'A'
        {"\\u99999999999?x", "?x"},                                 // saturated number
        {"\\uc2\\u70000 abx", "abx"},                                // every fallback character stands
        {"\\u65601\\'e9x", QString::fromUtf8("\u00e9x")},
        {"\\u-32768?x", QString(QChar(0x8000)) + "x"},              // the edges still name units
        {"\\u65500?x", QString(QChar(0xFFDC)) + "x"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(Wrap(c.body), &doc).ok) << c.body.constData();
        EXPECT_EQ(TextOf(doc), c.text) << c.body.constData();
    }
    QTextDocument doc;
    // The same rule holds inside the font table: the face keeps its '?' and reads "?rial".
    ASSERT_TRUE(RtfToDocument(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\u65601?rial;}}\\f0 Z\\par}"), &doc).ok);
    EXPECT_EQ(FactsAt(doc, 'Z').face, "?rial");
}

TEST(RtfEscapes, CodePagesOfDocumentAndFonts)
{
    struct Case { QByteArray rtf; QString text; };
    // A font's \fcharset overrides the document's \ansicpg for its own text: charset 204 reads
    // \'c0 as Cyrillic A while charset 0 reads it as À; code page 932 joins two bytes into one
    // character; charset 2 maps each byte to the same code point; an unknown code page falls back
    // to Windows-1252.
    const std::vector<Case> cases = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", QString::fromUtf8("\u0410\u0431")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 Arial;}}\\f0\\'c0\\f1\\'c0}", QString::fromUtf8("\u0410\u00c0")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0\\'e1}", QString::fromUtf8("\u03b1")},
        {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0\\'82\\'a0}", QString::fromUtf8("\u3042")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0\\'61\\'80}", QString::fromUtf8("a\u0080")},
        {"{\\rtf1\\ansi\\ansicpg99999 \\'e9}", QString::fromUtf8("\u00e9")},   // unknown code page: Windows-1252
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(c.rtf, &doc).ok) << c.rtf.constData();
        EXPECT_EQ(TextOf(doc), c.text) << c.rtf.constData();
    }
}

TEST(RtfEscapes, WriterEscapesEverythingBeyondAscii)
{
    QTextDocument doc;
    QTextCursor cur(&doc);
    // The text mixes Windows-1252 letters, the euro sign (byte 0x80 there), Cyrillic, CJK, a
    // character beyond 16 bits, the RTF specials {, } and \, a no-break space, a tab and the line
    // separator U+2028.
    const QString text = QString::fromUtf8("Caf\u00e9 \u20ac \u041f\u0440\u0438 \u4e2d \U0001F600 {x}\\ a\u00a0b\tc\u2028d");
    cur.insertText(text);
    const QByteArray rtf = DocumentToRtf(&doc);
    // Every byte of the output must be 7-bit ASCII; everything else has to travel as escapes.
    for (char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
    EXPECT_TRUE(rtf.contains("Caf\\'e9"));
    EXPECT_TRUE(rtf.contains("\\'80"));
    EXPECT_TRUE(rtf.contains("\\u1055?"));
    EXPECT_TRUE(rtf.contains("\\u20013?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));
    EXPECT_TRUE(rtf.contains("\\{x\\}\\\\"));
    EXPECT_TRUE(rtf.contains("a\\~b\\tab c\\line d"));
    QTextDocument back;
    ASSERT_TRUE(RtfToDocument(rtf, &back).ok);
    EXPECT_EQ(back.begin().text(), text);
}

TEST(RtfWriter, HeaderFontAndColourTables)
{
    QTextDocument doc;
    QFont df("Arial");
    df.setPointSize(10);
    doc.setDefaultFont(df);
    QTextCursor cur(&doc);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    red.setFontFamilies(QStringList{"Times New Roman"});
    cur.insertText("red", red);
    const QByteArray rtf = DocumentToRtf(&doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.constData();
    // The default font comes first as \f0, and a face with no known family is written with \fnil;
    // the colour table opens with an empty entry, so red is index 1.
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New Roman;}}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
    EXPECT_TRUE(rtf.trimmed().endsWith("}"));
    // Braces balance once escapes are taken out.
    int depth = 0;
    // A backslash skips the byte after it, so escaped braces and backslashes do not count; depth
    // dropping below zero would mean a brace closed before it was opened.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') { ++i; continue; }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') { --depth; ASSERT_GE(depth, 0); }
    }
    EXPECT_EQ(depth, 0);
}

TEST(RtfReader, TextFormTakesWindows1252CharactersAsBytes)
{
    // A memo value: RTF whose bytes were read as Windows-1252 characters.
    QString memo = QString::fromLatin1("{\\rtf1\\ansi\\ansicpg1251 ");
    memo += QChar(0x20AC);            // byte 0x80, in code page 1251 the letter DJE
    memo += QString::fromUtf8("\u4e2d");  // not a Windows-1252 character: taken as itself
    memo += QLatin1String("}");
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(memo, &doc).ok);
    EXPECT_EQ(TextOf(doc), QString::fromUtf8("\u0402\u4e2d"));
    // Leading white space before {\rtf is still taken as RTF.
    EXPECT_TRUE(RtfLooksLike(QString("  {\\rtf1 x}")));
    EXPECT_FALSE(RtfLooksLike(QString("plain text")));
}

// Malformed input: never a crash or a hang; a clear error, or the text that
// could be read.
TEST(RtfReader, MalformedInput)
{
    // ok is false only when no document can be made; truncated marks input that ended inside an
    // open group, an escape or \bin data, and the text is what was read up to that point.
    struct Case { QByteArray rtf; bool ok; bool truncated; QString text; };
    std::vector<Case> cases = {
        {"", false, false, ""},
        {"hello", false, false, ""},
        {"{\\rtf", true, true, ""},
        {"{\\rtf1 abc", true, true, "abc"},
        {"{\\rtf1 abc}}}}}}", true, false, "abc"},
        {"{\\rtf1 a{\\b b{\\i c", true, true, "abc"},
        {"{\\rtf1\\fs99999999999999999999999 x}", true, false, "x"},
        {"{\\rtf1\\fs-99999999999999999999999 x}", true, false, "x"},
        {"{\\rtf1\\bin999999999 abc}", true, true, ""},
        {"{\\rtf1\\bin-5 abc}", true, false, "abc"},
        {"{\\rtf1\\bin3 {{{x}", true, false, "x"},
        {"{\\rtf1{\\*\\blob\\bin4 }}}}}x}", true, false, "x"},
        {"{\\rtf1 a\\u", true, true, "a"},
        {"{\\rtf1 a\\'", true, true, "a"},
        {"{\\rtf1 a\\'4", true, true, "a"},
        {"{\\rtf1 a\\", true, true, "a"},
        {"{\\rtf1 a\\u99999999999?b}", true, false, "a?b"},     // no character: the fallback stands
        {"{\\rtf1{\\fonttbl{\\f99999999999 X;}{\\f-3 Y;}}\\f99999999999 a}", true, false, "a"},
        {"{\\rtf1{\\fonttbl{\\f0 X;}", true, true, ""},
        {"{\\rtf1{\\colortbl;\\red999\\green-5;}\\cf1 a\\cf7 b\\cf-1 c}", true, false, "abc"},
        {"{\\rtf1\\uc99999999\\u65 abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ}", true, false, "A6789ABCDEFGHIJ"},
        {"{\\rtf1 \\*\\*\\*x}", true, false, "x"},
        {"{\\rtf1{\\*}x}", true, false, "x"},
        {"{\\rtf1{\\field{\\fldrslt{{{a}}}}}}", true, false, "a"},
        {"{\\rtf1\\field x}", true, false, "x"},
        {"{\\rtf1{\\field x}y}", true, false, "y"},
        {QByteArray("{\\rtf1 a\0b\x01\x7f" "c}", 14), true, false, "abc"},
        {"  \r\n{\\rtf1 x}", true, false, "x"},
    };
    // Long words, long numbers, many groups and many fonts stay bounded.
    cases.push_back({"{\\rtf1\\" + QByteArray(100000, 'a') + " x}", true, false, "x"});
    // A 100000-digit number saturates instead of overflowing, and the text after it still reads.
    cases.push_back({"{\\rtf1\\fs" + QByteArray(100000, '9') + " x}", true, false, "x"});
    // 200 levels of nesting are accepted, while 100000 open groups below make the whole read fail,
    // even inside an ignored \* destination.
    cases.push_back({"{\\rtf1" + QByteArray(200, '{') + "x" + QByteArray(200, '}') + "}", true, false, "x"});
    cases.push_back({"{\\rtf1" + QByteArray(100000, '{') + "x}", false, false, ""});
    cases.push_back({"{\\rtf1{\\*\\skip" + QByteArray(100000, '{') + "}x}", false, false, ""});
    QByteArray fonts = "{\\rtf1{\\fonttbl";
    // Font numbers are spread out (i × 7919), so the table is large and sparse; \f7919 picks the
    // entry for i = 1.
    for (int i = 0; i < 5000; ++i)
        fonts += "{\\f" + QByteArray::number(i * 7919) + " F" + QByteArray::number(i) + ";}";
    fonts += "}\\f7919 y}";
    cases.push_back({fonts, true, false, "y"});

    for (const Case& c : cases) {
        const std::string what = c.rtf.left(60).toStdString();
        QTextDocument doc;
        // Seeding the document with "before" lets a failed read be checked to leave it untouched.
        doc.setPlainText("before");
        const RtfReadResult r = RtfToDocument(c.rtf, &doc);
        EXPECT_EQ(r.ok, c.ok) << what << " " << r.error.toStdString();
        if (!r.ok) {
            EXPECT_FALSE(r.error.isEmpty()) << what;
            EXPECT_EQ(doc.toPlainText(), "before") << what;   // a failed read changes nothing
            continue;
        }
        EXPECT_EQ(r.truncated, c.truncated) << what;
        EXPECT_EQ(TextOf(doc), c.text) << what;
        QTextDocument back;
        // Every accepted input, truncated or not, must also write out and read back to the same
        // text.
        ASSERT_TRUE(RtfToDocument(DocumentToRtf(&doc), &back).ok) << what;
        EXPECT_EQ(TextOf(back), TextOf(doc)) << what;
    }
}

TEST(RtfReader, TooManyParagraphsIsAnError)
{
    QByteArray rtf = "{\\rtf1 ";
    // The loop runs RtfMaxParagraphs + 1 times, one paragraph mark more than the limit.
    for (int i = 0; i <= RtfMaxParagraphs; ++i)
        rtf += "\\par ";
    rtf += "}";
    QTextDocument doc;
    const RtfReadResult r = RtfToDocument(rtf, &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(RtfReader, TooManyFormatChangesIsAnError)
{
    QByteArray rtf = "{\\rtf1 ";
    rtf.reserve(RtfMaxRuns * 6);
    // Each pass adds two runs, a bold "x" and a plain "y", so RtfMaxRuns/2 + 1 passes give more
    // than RtfMaxRuns runs even when RtfMaxRuns is odd.
    for (int i = 0; i <= RtfMaxRuns / 2; ++i)
        rtf += "\\b x\\b0 y";
    rtf += "}";
    QTextDocument doc;
    doc.setPlainText("before");
    const RtfReadResult r = RtfToDocument(rtf, &doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Going past the run limit fails the whole read and leaves the earlier text in place.
    EXPECT_EQ(doc.toPlainText(), "before");
}

// Many faces in use stay quick to store (each face is a distinct format).
TEST(RtfReader, ManyFacesReadAndWriteBack)
{
    // 3000 fonts, each used once, make 3000 distinct character formats that the reader must store
    // and the writer must list.
    QByteArray rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 3000; ++i)
        rtf += "{\\f" + QByteArray::number(i) + " Face" + QByteArray::number(i) + ";}";
    rtf += "}";
    for (int i = 0; i < 3000; ++i)
        rtf += "\\f" + QByteArray::number(i) + " x";
    rtf += "}";
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(rtf, &doc).ok);
    const QByteArray out = DocumentToRtf(&doc);
    // The last face must still reach the written font table.
    EXPECT_TRUE(out.contains("Face2999;"));
    QTextDocument back;
    ASSERT_TRUE(RtfToDocument(out, &back).ok);
    ExpectSameDocument(doc, back, "many faces");
}
