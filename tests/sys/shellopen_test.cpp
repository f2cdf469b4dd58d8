// Only web addresses of the http and https kinds and local PDF files are
// handed to the desktop's opener.
#include "support/fakeopener.h"
#include "support/seams.h"
#include "platform/sys/shellopen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

TEST(ShellOpen, OnlyHttpAndHttpsAddressesAreOpened)
{
    QList<QUrl> opened;
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u, const OpenFailed&) {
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
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u, const OpenFailed&) {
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

// ---------------------------------------------------------------------------
// The opener's process: started with the address as its one argument, reaped
// when it ends, and an end in an error told with the opener's name and cause.

namespace {

// The message loop the watch of an opener needs, for tests of a module
// without windows.
class OpenerLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "test_sys";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

} // namespace

TEST_F(OpenerLoop, TheOpenerGetsTheAddressAsItsOneArgumentAndAnErrorEndIsTold)
{
    // What a shell would take for commands arrives as one argument, unchanged.
    const QUrl url(QStringLiteral("https://example.org/a?b=1&c=2;id>x"));
    const struct {
        const char* then;
        const char* told;   // after the script's path; "" when nothing is told
    } cases[] = {
        {"exit 0", ""},
        {"exit 3", " ended with exit code 3 (a program it needs, such as a web browser, was not found)"},
        {"exit 4", " ended with exit code 4 (the program that was to open it failed)"},
        {"exit 9", " ended with exit code 9"},
        {"kill -TERM $$", " was ended by signal 15 (Terminated)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        FAKEOPENER fake;
        const QString opener = fake.make(QString::fromLatin1(c.then));
        QStringList told;
        EXPECT_TRUE(StartOpener(opener, url, [&](const QString& why) { told << why; }));
        EXPECT_TRUE(told.isEmpty()) << "nothing is told before the opener has ended";
        const FAKEOPENER::CALL call = fake.waitReaped(1);
        ASSERT_NE(call.pid, 0) << "the opener did not run, or was not reaped";
        EXPECT_EQ(call.argc, QStringLiteral("1"));
        EXPECT_EQ(call.arg, url.toString(QUrl::FullyEncoded));
        if (*c.told)
            EXPECT_EQ(told, QStringList{opener + QString::fromLatin1(c.told)});
        else
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(OpenerLoop, AnOpenerThatCannotStartIsToldAtOnce)
{
    FAKEOPENER fake;
    const QString plain = fake.folder() + QStringLiteral("/plain/xdg-open");
    QDir().mkpath(QFileInfo(plain).absolutePath());
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
    }
    QFile::setPermissions(plain, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString missing = fake.folder() + QStringLiteral("/missing/xdg-open");
    const struct {
        QString program;
        QString told;
    } cases[] = {
        {missing, missing + QStringLiteral(" was not found (it comes with the package xdg-utils)")},
        {QStringLiteral("cvd-no-such-opener"), QStringLiteral("cvd-no-such-opener was not found")},
        {plain, plain + QStringLiteral(" could not be started (Permission denied)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        QStringList told;
        EXPECT_FALSE(StartOpener(c.program, QUrl(QStringLiteral("https://example.org/")),
                                 [&](const QString& why) { told << why; }));
        EXPECT_EQ(told, QStringList{c.told});
    }
}

// The opener (and the browser it starts) holds no file of the program, whose
// table locks would otherwise outlive the program's own handles, and reads
// nothing from the program's input.
TEST_F(OpenerLoop, TheOpenerHoldsNoFileOfTheProgram)
{
    FAKEOPENER fake;
    QFile table(fake.folder() + QStringLiteral("/table.dbf"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    const int fd = ::open(QFile::encodeName(table.fileName()).constData(), O_RDONLY);   // no close-on-exec
    ASSERT_GE(fd, 3);
    const QString report = fake.folder() + QStringLiteral("/fds");
    const QString opener = fake.make(QStringLiteral("readlink /proc/$$/fd/0 >'%1'; readlink /proc/$$/fd/%2 >>'%1'; exit 0")
                                         .arg(report)
                                         .arg(fd));
    EXPECT_TRUE(StartOpener(opener, QUrl(QStringLiteral("https://example.org/")), {}));
    EXPECT_NE(fake.waitReaped(1).pid, 0);
    ::close(fd);
    QFile r(report);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(r.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0).toStdString(), "/dev/null");
    EXPECT_NE(lines.value(1).toStdString(), table.fileName().toStdString());
}

// The web and file openings hand the cause on: the desktop's opener tells
// its failure to the one who asked.
TEST_F(OpenerLoop, OpeningsTellTheOpenersFailure)
{
    FAKEOPENER fake;
    const QString opener = fake.make(QStringLiteral("exit 3"));
    TESTSEAMS::SET(DesktopOpener()) = [opener](const QUrl& u, const OpenFailed& failed) {
        return StartOpener(opener, u, failed);
    };
    QStringList told;
    EXPECT_TRUE(OpenWebAddress(QStringLiteral("https://example.org/faq"), [&](const QString& why) { told << why; }));
    EXPECT_TRUE(FAKEOPENER::waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{opener + QStringLiteral(" ended with exit code 3 (a program it needs, such as a web "
                                                        "browser, was not found)")});
    EXPECT_EQ(fake.calls().value(0).arg, QStringLiteral("https://example.org/faq"));
    // A refused address starts nothing and tells nothing here: the caller
    // tells its refusal.
    told.clear();
    EXPECT_FALSE(OpenWebAddress(QStringLiteral("file:///etc/passwd"), [&](const QString& why) { told << why; }));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(fake.calls().size(), 1);
}

// With no message loop to watch it (no application), the opener still runs
// and is reaped.
TEST(ShellOpen, AnUnwatchedOpenerIsReaped)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    FAKEOPENER fake;
    const QString opener = fake.make(QStringLiteral("exit 3"));
    EXPECT_TRUE(StartOpener(opener, QUrl(QStringLiteral("https://example.org/")), {}));
    EXPECT_NE(fake.waitReaped(1).pid, 0);
}
