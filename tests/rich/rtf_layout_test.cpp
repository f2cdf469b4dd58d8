// RTF reader and writer: what rich-edit controls and word processors write
// beyond the basic character formats — font families, pitches and character
// sets of the font table, tab stops, line spacing, character spacing and
// capitals — reads into the document and is written back.
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

const char* kLayoutHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
                    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";

QByteArray WrapLayout(const QByteArray& body) { return QByteArray(kLayoutHead) + body + "\\par\r\n}\r\n"; }

QString AllText(const std::vector<CharFacts>& chars)
{
    QString s;
    for (const CharFacts& c : chars)
        s += c.ch;
    return s;
}

// The facts of the first character of a word.
CharFacts At(const QTextDocument& doc, const QString& word)
{
    const auto chars = CharsOf(doc);
    const qsizetype i = AllText(chars).indexOf(word);
    if (i < 0) {
        ADD_FAILURE() << "not found: " << word.toStdString();
        return CharFacts();
    }
    return chars[size_t(i)];
}

QByteArray SampleBytes() { return ReadFileBytes(CorpusDir() + "/richedit_layout.rtf"); }

}  // namespace

TEST(RtfLayoutSample, ReadsTabStopsLineSpacingCapitalsSpacingAndFonts)
{
    QTextDocument doc;
    const RtfReadResult r = RtfToDocument(SampleBytes(), &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const auto blocks = BlocksOf(doc);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].tabs, "720L 2880C 4320R 5760D");
    EXPECT_EQ(blocks[0].lineSpacing, "360*");
    EXPECT_EQ(blocks[0].align, 2);
    EXPECT_EQ(blocks[1].tabs, "");
    EXPECT_EQ(blocks[1].lineSpacing, "300=");
    EXPECT_EQ(blocks[2].lineSpacing, "280+");
    EXPECT_EQ(blocks[3].lineSpacing, "");

    struct Case {
        const char* word;
        const char* face;
        const char* family;
        int pitch, charset, caps, spacing;
    };
    const Case cases[] = {
        {"Name", "Arial", "swiss", 2, 0, 0, 0},
        {"capitals", "Times New Roman", "roman", 2, 0, 1, 0},
        {"and", "Times New Roman", "roman", 2, 0, 0, 0},
        {"small", "Times New Roman", "roman", 2, 0, 2, 0},
        {"spaced", "Times New Roman", "roman", 2, 0, 0, 20},
        {"tight", "Times New Roman", "roman", 2, 0, 0, -10},
        {"script", "Comic Sans MS", "script", 2, 0, 0, 0},
        {"\u041f\u0440\u0438", "Arial", "swiss", 2, 204, 0, 0},
        {"J", "Wingdings", "decor", 2, 2, 0, 0},
        {"mono", "Courier New", "modern", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const CharFacts f = At(doc, QString::fromUtf8(c.word));
        EXPECT_EQ(f.face, QString::fromLatin1(c.face));
        EXPECT_EQ(f.family, QString::fromLatin1(c.family));
        EXPECT_EQ(f.pitch, c.pitch);
        EXPECT_EQ(f.charset, c.charset);
        EXPECT_EQ(f.caps, c.caps);
        EXPECT_EQ(f.spacing, c.spacing);
    }

    // What Qt lays the text out with.
    const QTextBlockFormat first = doc.begin().blockFormat();
    EXPECT_EQ(first.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_DOUBLE_EQ(first.lineHeight(), 150.0);
    ASSERT_EQ(first.tabPositions().size(), 4);
    EXPECT_EQ(first.tabPositions()[3].type, QTextOption::DelimiterTab);
    EXPECT_EQ(first.tabPositions()[3].delimiter, QChar('.'));
    QTextCursor c(&doc);
    c.setPosition(int(doc.toPlainText().indexOf("spaced")) + 1);
    EXPECT_EQ(c.charFormat().fontLetterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(c.charFormat().fontLetterSpacing(), 20 / 15.0, 1e-9);
}

// The writer puts each of them back in the words a rich-edit control reads;
// the sample's round trip through the writer is in the corpus test.
TEST(RtfLayoutSample, TheWriterWritesThemBack)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(SampleBytes(), &doc).ok);
    const QByteArray out = DocumentToRtf(&doc);
    for (const char* expected : {
             "\\fswiss\\fprq2\\fcharset0 Arial;",
             "\\froman\\fprq2\\fcharset0 Times New Roman;",
             "\\fmodern\\fprq1\\fcharset0 Courier New;",
             "\\fscript\\fprq2\\fcharset0 Comic Sans MS;",
             "\\fswiss\\fprq2\\fcharset204 Arial;",
             "\\fdecor\\fprq2\\fcharset2 Wingdings;",
             "\\tx720\\tqc\\tx2880\\tqr\\tx4320\\tqdec\\tx5760 ",
             "\\sl360\\slmult1",
             "\\sl-300\\slmult0",
             "\\sl280\\slmult0",
             "\\caps ",
             "\\caps0",
             "\\scaps ",
             "\\expnd4\\expndtw20 ",
             "\\expnd-2\\expndtw-10 ",
         })
        EXPECT_TRUE(out.contains(expected)) << expected << "\n" << out.toStdString();
}

// Each property alone in a small body: what is read, and that writing and
// reading again gives the same document.
TEST(RtfLayoutProperties, EachPropertyReadsAndRoundTrips)
{
    struct Case {
        const char* name;
        const char* body;
        const char* tabs;          // of the first paragraph
        const char* lineSpacing;   // of the first paragraph
        int caps, spacing;         // of the character 'A'
    };
    const Case cases[] = {
        {"left tab", "\\tx1440 A\\tab x", "1440L", "", 0, 0},
        {"kinds apply to the next stop only", "\\tqr\\tx100\\tx200\\tqc\\tx300 A", "100R 200L 300C", "", 0, 0},
        {"bar tab is no stop and uses up the kind", "\\tqr\\tb500\\tx600 A", "600L", "", 0, 0},
        {"negative position", "\\tx-50 A", "0L", "", 0, 0},
        {"multiple before sl", "\\slmult1\\sl480 A", "", "480*", 0, 0},
        {"at least", "\\sl300 A", "", "300+", 0, 0},
        {"exactly", "\\sl-200\\slmult1 A", "", "200=", 0, 0},
        {"single", "\\sl0\\slmult1 A", "", "", 0, 0},
        {"huge spacing clamps", "\\sl99999999 A", "", "31680+", 0, 0},
        {"capitals", "\\caps A", "", "", 1, 0},
        {"small capitals win when last", "\\caps\\scaps A", "", "", 2, 0},
        {"scaps0 leaves capitals", "\\caps\\scaps0 A", "", "", 1, 0},
        {"plain clears capitals and spacing", "\\caps\\expndtw40\\plain A", "", "", 0, 0},
        {"quarter points", "\\expnd8 A", "", "", 0, 40},
        {"twips after quarter points", "\\expnd8\\expndtw30 A", "", "", 0, 30},
        {"condensed clamps", "\\expndtw-99999999 A", "", "", 0, -16380},
        {"group ends spacing", "{\\expndtw20\\caps B}A", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(WrapLayout(c.body), &doc).ok);
        const auto blocks = BlocksOf(doc);
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks[0].tabs, QString::fromLatin1(c.tabs));
        EXPECT_EQ(blocks[0].lineSpacing, QString::fromLatin1(c.lineSpacing));
        const CharFacts a = At(doc, QStringLiteral("A"));
        EXPECT_EQ(a.caps, c.caps);
        EXPECT_EQ(a.spacing, c.spacing);
        QTextDocument back;
        ASSERT_TRUE(RtfToDocument(DocumentToRtf(&doc), &back).ok);
        ExpectSameDocument(doc, back, c.name);
    }
}

TEST(RtfLayoutProperties, ParagraphPropertiesEndWithPardAndCarryOverPar)
{
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(WrapLayout("\\tx720\\sl360\\slmult1 A\\par B\\par\\pard C"), &doc).ok);
    const auto blocks = BlocksOf(doc);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].tabs, "720L");
    EXPECT_EQ(blocks[1].lineSpacing, "360*");
    EXPECT_EQ(blocks[2].tabs, "");
    EXPECT_EQ(blocks[2].lineSpacing, "");
}

// Outside input: a paragraph keeps at most RtfMaxTabStops stops however many
// it names, and many paragraphs sharing one list stay cheap.
TEST(RtfLayoutProperties, TabStopsAreLimited)
{
    QByteArray body;
    for (int i = 1; i <= 1000; ++i)
        body += "\\tx" + QByteArray::number(i * 10);
    body += " A";
    for (int i = 0; i < 20000; ++i)
        body += "\\par x";
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(WrapLayout(body), &doc).ok);
    EXPECT_EQ(doc.begin().blockFormat().tabPositions().size(), RtfMaxTabStops);
    EXPECT_EQ(doc.lastBlock().blockFormat().tabPositions().size(), RtfMaxTabStops);
    const QByteArray out = DocumentToRtf(&doc);
    EXPECT_EQ(out.count("\\tx"), qsizetype(RtfMaxTabStops) * doc.blockCount());
}

// A font table entry without a family word, or with \fnil, is written with
// \fnil and reads back the same; two character sets of one face stay two
// entries.
TEST(RtfLayoutProperties, FontEntriesKeepTheirCharacterSets)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset238 Arial;}"
                           "{\\f2\\fswiss\\fcharset161 Arial;}}\\f0 a\\f1 b\\f2 c\\par}";
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(rtf, &doc).ok);
    const QByteArray out = DocumentToRtf(&doc);
    EXPECT_TRUE(out.contains("\\fnil\\fcharset0 Arial;")) << out.toStdString();
    EXPECT_TRUE(out.contains("\\fnil\\fcharset238 Arial;")) << out.toStdString();
    EXPECT_TRUE(out.contains("\\fswiss\\fcharset161 Arial;")) << out.toStdString();
    QTextDocument back;
    ASSERT_TRUE(RtfToDocument(out, &back).ok);
    ExpectSameDocument(doc, back, "charsets");
    EXPECT_EQ(At(back, "b").charset, 238);
    EXPECT_EQ(At(back, "c").charset, 161);
    EXPECT_EQ(At(back, "c").family, "swiss");
}
