/*
 * Tests the cp1252 codec: every byte decodes to one character and encodes back unchanged, the high
 * bytes give their own characters while the unassigned ones tested give the C1 control of the same
 * value, characters without a byte become one replacement byte each, and a fixed-width field is
 * cut at its width or padded with blanks.
 */
#include "platform/sys/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1252::Decode(all);
    // One character per byte, so decoding neither drops nor splits a byte.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::Encode(text), all);
}

TEST(Cp1252, HighBytesAndUnassignedOnes)
{
    struct Case { unsigned char byte; char16_t ch; };
    const Case cases[] = {
        {0x80, 0x20AC}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x99, 0x2122}, {0x9F, 0x0178},
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
        {0x41, u'A'}, {0xE9, 0x00E9}, {0xA0, 0x00A0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::ToChar(c.byte).unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(cp1252::FromChar(QChar(c.ch)), int(c.byte)) << int(c.byte);
    }
}

TEST(Cp1252, CharactersWithoutAByteBecomeOneReplacementEach)
{
    EXPECT_EQ(cp1252::FromChar(QChar(0x0416)), -1);  // Cyrillic Zhe
    EXPECT_EQ(cp1252::FromChar(QChar(0x0080)), -1);  // C1 control that 0x80 does not stand for
    // "A", Zhe, a smiley (surrogate pair), "B".
    const QString text = QStringLiteral("A") + QChar(0x0416) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("B");
    // The smiley's surrogate pair gives a single '?', not two.
    EXPECT_EQ(cp1252::Encode(text), QByteArray("A??B"));
    EXPECT_EQ(cp1252::Encode(text, '_'), QByteArray("A__B"));
}

TEST(Cp1252, FieldIsCutAtItsWidthOrBlankPadded)
{
    char field[6];
    cp1252::EncodeInto(QString::fromUtf16(u"\u20ACuro"), field, 6);
    // The euro sign becomes byte 0x80 and the two unused places are blanks.
    EXPECT_EQ(QByteArray(field, 6), QByteArray("\x80uro  "));
    cp1252::EncodeInto(QStringLiteral("longer text"), field, 6);
    // Cut to exactly six bytes, with no terminator.
    EXPECT_EQ(QByteArray(field, 6), QByteArray("longer"));
}
