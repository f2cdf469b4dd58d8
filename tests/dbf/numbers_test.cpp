// Numeric field texts read back: every text of up to ten bytes drawn from
// digits, blanks, NULs, signs, points and garbage reads as a plain reading of
// the text says (blanks and NULs around it ignored, a clean decimal number
// its value, anything else 0 and not clean).
#include "support/seams.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/dbfcore.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <random>
#include <string>

namespace {

double reference(const QByteArray& field, bool* clean)
{
    qsizetype i = 0, j = field.size();
    while (i < j && (field.at(i) == ' ' || field.at(i) == '\0'))
        ++i;
    while (j > i && (field.at(j - 1) == ' ' || field.at(j - 1) == '\0'))
        --j;
    *clean = true;
    if (i == j)
        return 0;
    const std::string t = field.mid(i, j - i).toStdString();
    size_t k = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    int digits = 0, dots = 0;
    for (; k < t.size(); ++k) {
        if (t[k] >= '0' && t[k] <= '9')
            ++digits;
        else if (t[k] == '.' && dots == 0)
            ++dots;
        else
            digits = -1000;
    }
    if (digits <= 0) {
        *clean = false;
        return 0;
    }
    return std::strtod(t.c_str(), nullptr);
}

} // namespace

TEST(DbfNumbers, FieldTextsReadAsTheirPlainReading)
{
    std::mt19937 rng(11);
    const char alphabet[] = "0123456789012345678901234567890123456789      \0-+.x*/:";
    const int size = int(sizeof alphabet) - 1;
    for (int n = 0; n < 200000; ++n) {
        const int width = 1 + int(rng() % 10);
        QByteArray field(width, ' ');
        // Mostly right-aligned whole numbers, as the engine writes them.
        if (rng() % 2) {
            const QByteArray digits = QByteArray::number(qulonglong(rng()) % 100000000ULL).right(width);
            field.replace(width - digits.size(), digits.size(), digits);
            if (rng() % 4 == 0)
                field[int(rng() % width)] = alphabet[rng() % size];
        } else {
            for (char& c : field)
                c = alphabet[rng() % size];
        }
        bool clean = false, expectedClean = false;
        const double got = cvd::dbfcore::parseNumber(field.constData(), width, &clean);
        const double expected = reference(field, &expectedClean);
        ASSERT_EQ(got, expected) << '"' << field.toStdString() << '"';
        ASSERT_EQ(clean, expectedClean) << '"' << field.toStdString() << '"';
    }
}

// Two-byte fields (the board squares) are read through their own short path:
// every text of two bytes from the alphabet reads through FIELDGET, shared
// and exclusive, as its plain reading says.
TEST(DbfNumbers, TwoByteFieldsReadThroughTheTableAsTheirPlainReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDataFolder(dir.path() + QLatin1Char('/'));
    TESTSEAMS::SET(ErrorLogFolder()) = dir.path() + QLatin1Char('/');
    const QByteArray alphabet("0123456789 \0-+.x*", 18);
    QList<QByteArray> texts;
    for (char a : alphabet)
        for (char b : alphabet)
            texts << QByteArray(1, a) + b;
    const QString path = dir.path() + QStringLiteral("/two.dbf");
    ASSERT_TRUE(DBSERVER::CREATE(path, {{QStringLiteral("B1"), QLatin1Char('N'), 2, 0}}));
    {
        DBSERVER t(path, false);
        for (qsizetype i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(t.APPEND());
    }
    // The texts written into the records as they are.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.peek(12);
    const int headerLen = uchar(head.at(8)) | (uchar(head.at(9)) << 8);
    const int recordLen = uchar(head.at(10)) | (uchar(head.at(11)) << 8);
    ASSERT_EQ(recordLen, 3);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(f.seek(headerLen + i * recordLen + 1));
        ASSERT_EQ(f.write(texts.at(i)), 2);
    }
    f.close();
    for (const bool shared : {false, true}) {
        DBSERVER t(path, shared, true);
        qsizetype i = 0;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP(), ++i) {
            bool clean = false;
            const double want = reference(texts.at(i), &clean);
            EXPECT_EQ(FieldValue(t.FIELDGET(QStringLiteral("B1"))).toDouble(), want) << texts.at(i).toHex().constData();
            EXPECT_EQ(FieldValue(t.FIELDGET(1)).toDouble(), want) << texts.at(i).toHex().constData();
        }
        EXPECT_EQ(i, texts.size());
    }
}

