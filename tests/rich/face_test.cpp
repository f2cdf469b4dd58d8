// The face of a run decides the font Qt lays it out and draws it in: Windows
// face names resolve to the installed metric-compatible faces, not to the
// default sans face.
#include "fixture.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <iterator>

namespace {

struct FaceCase {
    const char* face;       // as the document names it
    const char* resolved;   // the installed face Qt must use
};

const FaceCase kFaces[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
};

// The family of the raw font of every glyph run of the laid-out block.
QStringList LaidOutFamilies(QTextDocument& doc, const QTextBlock& block)
{
    doc.documentLayout()->blockBoundingRect(block);   // lays the block out
    QStringList out;
    for (const QGlyphRun& run : block.layout()->glyphRuns(0, block.length()))
        out << run.rawFont().familyName();
    return out;
}

void ExpectRunsIn(QTextDocument& doc, const FaceCase& c)
{
    SCOPED_TRACE(c.face);
    const QTextBlock block = doc.begin();
    ASSERT_TRUE(block.isValid());
    ASSERT_EQ(block.text(), "Bingo 123");
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_EQ(RtfFormatFace(f), c.face);
        EXPECT_EQ(QFontInfo(f.font()).family(), c.resolved);
    }
    const QStringList families = LaidOutFamilies(doc, block);
    ASSERT_FALSE(families.isEmpty());
    for (const QString& fam : families)
        EXPECT_EQ(fam, c.resolved);
}

}  // namespace

// A face set on a character format is the face the run is laid out in.
TEST(RtfFace, SetFaceIsTheFaceLaidOut)
{
    for (const FaceCase& c : kFaces) {
        QTextDocument doc;
        QTextCursor cur(&doc);
        QTextCharFormat f;
        RtfSetFormatFace(f, c.face);
        cur.insertText("Bingo 123", f);
        ExpectRunsIn(doc, c);
    }
}

// A face read from RTF is the face the run is laid out in, and writing and
// reading the document again keeps the face names.
TEST(RtfFace, ReadFaceIsLaidOutAndKeptOnRoundTrip)
{
    const int n = int(std::size(kFaces));
    for (int i = 0; i < n; ++i) {
        // The run's face is not the document's default face (\\deff), which
        // sets the document's default font.
        const FaceCase& c = kFaces[i];
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
                             + QByteArray(kFaces[(i + 1) % n].face) + ";}{\\f1\\fnil\\fcharset0 "
                             + QByteArray(c.face) + ";}}\\pard\\f1\\fs24 Bingo 123\\par}";
        QTextDocument doc;
        ASSERT_TRUE(RtfToDocument(rtf, &doc).ok);
        ExpectRunsIn(doc, c);

        const QByteArray written = DocumentToRtf(&doc);
        EXPECT_TRUE(written.contains(QByteArray(c.face) + ";")) << written.constData();
        QTextDocument back;
        ASSERT_TRUE(RtfToDocument(written, &back).ok);
        ExpectRunsIn(back, c);
        ExpectSameDocument(doc, back, c.face);
    }
}

// Clearing the face leaves the document's default font in charge.
TEST(RtfFace, EmptyFaceClearsBothFamilyProperties)
{
    QTextCharFormat f;
    RtfSetFormatFace(f, "Times New Roman");
    RtfSetFormatFace(f, QString());
    EXPECT_FALSE(f.hasProperty(QTextFormat::FontFamilies));
    EXPECT_FALSE(f.hasProperty(QTextFormat::FontFamily));
    EXPECT_TRUE(RtfFormatFace(f).isEmpty());
}
