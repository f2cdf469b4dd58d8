// What the writer produces, read by an independent RTF reader (unrtf).
#include "fixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

TEST(RtfIndependent, UnrtfReadsTextFormatsAndAlignment)
{
    // findExecutable searches PATH and returns an empty string when nothing is found, so a machine
    // without the reader skips the test instead of failing it.
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/deps.sh installs it)";

    QTextDocument doc;
    QFont df("Arial");
    df.setPointSize(10);
    doc.setDefaultFont(df);
    QTextCursor cur(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    QTextCharFormat boldRed = plain;
    boldRed.setFontWeight(QFont::Bold);
    boldRed.setForeground(QColor(255, 0, 0));
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    QTextCharFormat underline = plain;
    underline.setFontUnderline(true);
    // Each formatted word sits between plain runs, so each pattern below can tell which format
    // lies directly before which word; the last run holds a euro sign, a CJK ideograph and a
    // Cyrillic letter, which the writer must escape because they lie outside the ASCII it emits.
    cur.insertText(QString::fromUtf8("Caf\u00e9 "), plain);
    cur.insertText(QStringLiteral("BOLDRED"), boldRed);
    cur.insertText(QStringLiteral(" "), plain);
    cur.insertText(QStringLiteral("ITAL"), italic);
    cur.insertText(QStringLiteral(" "), plain);
    cur.insertText(QStringLiteral("UNDER"), underline);
    cur.insertText(QString::fromUtf8(" \u20ac \u4e2d \u041f"), plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // insertBlock starts a second paragraph with the centred block format, so CENTRED checks
    // paragraph alignment rather than a character format.
    cur.insertBlock(centred, plain);
    cur.insertText(QStringLiteral("CENTRED"), plain);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DocumentToRtf(&doc));
    f.close();

    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    // Waits at most 30000 ms, so a hung reader fails the test instead of blocking it.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(html.contains(QStringLiteral("Caf&eacute;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&euro;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&#20013;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&#1055;")));
    // The group (<[^>]*>)* lets any number of other tags, such as font or colour spans, stand
    // between the format tag and the word, so the check does not depend on the order in which the
    // reader nests its tags.
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<b>(<[^>]*>)*BOLDRED"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("#ff0000\"?>(<[^>]*>)*BOLDRED"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<i>(<[^>]*>)*ITAL"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<u>(<[^>]*>)*UNDER"))));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<center>(<[^>]*>)*CENTRED"))));
    // Bold must stop at the end of BOLDRED and not carry on into the later italic run.
    EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("<b>(<[^>]*>)*ITAL"))));
}
