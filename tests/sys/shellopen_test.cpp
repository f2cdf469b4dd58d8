// Only web addresses of the http and https kinds and local PDF files are
// handed to the desktop's opener.
#include "support/seams.h"
#include "platform/sys/shellopen.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(ShellOpen, OnlyHttpAndHttpsAddressesAreOpened)
{
    QList<QUrl> opened;
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://example.org/faq", true},
        {"  http://example.org/a?b=c  ", true},
        {"HTTPS://Example.org", true},
        {"", false},
        {"   ", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/x", false},
        {"mailto:a@example.org", false},
        {"https://", false},
        {"http://user:pw@example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"-https://example.org", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(OpenWebAddress(QString::fromLatin1(c.address)), c.accepted) << c.address;
        EXPECT_EQ(opened.size(), c.accepted ? 1 : 0) << c.address;
        if (c.accepted) {
            EXPECT_TRUE(opened.first().scheme() == QLatin1String("http") || opened.first().scheme() == QLatin1String("https"));
        }
    }
    OpenRefusal why = OpenRefusal::None;
    EXPECT_TRUE(CheckWebAddress(QString(), &why).isEmpty());
    EXPECT_EQ(why, OpenRefusal::Empty);
    EXPECT_TRUE(CheckWebAddress(QStringLiteral("file:///x"), &why).isEmpty());
    EXPECT_EQ(why, OpenRefusal::NotWeb);
}

TEST(ShellOpen, OnlyAnExistingLocalPdfIsOpened)
{
    QTemporaryDir dir;
    auto make = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString manual = make("cvd_manual.pdf", "%PDF-1.4\n...");
    const QString upper = make("MANUAL.PDF", "%PDF-1.7\n");
    const QString script = make("run.pdf", "#!/bin/sh\nrm -rf /\n");
    const QString notPdf = make("manual.txt", "%PDF-1.4\n");
    QList<QUrl> opened;
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    EXPECT_TRUE(OpenPdfFile(manual));
    EXPECT_TRUE(OpenPdfFile(upper));
    EXPECT_FALSE(OpenPdfFile(script));
    EXPECT_FALSE(OpenPdfFile(notPdf));
    EXPECT_FALSE(OpenPdfFile(dir.path() + QStringLiteral("/missing.pdf")));
    EXPECT_FALSE(OpenPdfFile(QStringLiteral("cvd_manual.pdf")));     // not a full path
    EXPECT_FALSE(OpenPdfFile(QStringLiteral("https://example.org/x.pdf")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.first().isLocalFile());
}
