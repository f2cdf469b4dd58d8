// A PDF file's job writes the file whole or not at all: a disk that fills
// while it prints (the fault injector's, or a real small file system) leaves
// the job not taken, naming the file and the cause, the earlier file with
// its bytes and no temporary file beside it.
#include <gtest/gtest.h>

#include "platform/draw/draw.h"
#include "platform/print/print.h"
#include "support/iofaults.h"
#include "support/testjob.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Pages of black squares and a picture of noise each (which no compression
// makes small): a document of some size.
void noisyPages(TESTJOB& job, int pages)
{
    QImage noise(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    const PICTURE picture(noise);
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !job.NEWPAGE())
            return;
        DC* dc = job.CANVAS();
        if (!dc)
            return;
        dc->FillRect(QRect(100 * p, 100, 300, 300), RGBCOLOR(0, 0, 0));
        dc->DrawPicture(600, 600, 480, 480, picture);
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

TEST(PdfFileJob, AFileThatCannotBeWrittenIsNotTakenAndTheEarlierFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.pdf");
    struct Case {
        const char* name;
        qint64 room;                     // bytes the disk has for the file
    } cases[] = {
        {"the disk fills after 24 KiB", 24 * 1024},
        {"the disk is full from the first byte", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, "kept");
        auto dev = PRINTINGDEVICE::PDF(path);
        TESTJOB job(dev.get(), [](TESTJOB& j) { noisyPages(j, 6); });
        bool started = false;
        int failed = 0;
        {
            const iofaults::FillingFile disk(QStringLiteral("out.pdf"), c.room);
            started = job.START();
            failed = disk.failed();
        }
        EXPECT_TRUE(started);
        EXPECT_GT(failed, 0) << "the document never reached the full disk";
        const QUEUEANSWER sent = job.SENT();
        EXPECT_FALSE(sent.TAKEN);
        EXPECT_EQ(sent.FILE, path);
        EXPECT_EQ(sent.REASON.toStdString(), "No space left on device");
        EXPECT_EQ(fileBytes(path), "kept");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.pdf"}))
            << "a temporary file was left beside the PDF";
    }
    // With room on the disk the same job replaces the file.
    auto dev = PRINTINGDEVICE::PDF(path);
    TESTJOB job(dev.get(), [](TESTJOB& j) { noisyPages(j, 6); });
    ASSERT_TRUE(job.START());
    EXPECT_TRUE(job.SENT().TAKEN);
    EXPECT_TRUE(fileBytes(path).startsWith("%PDF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.pdf"}));
}

// A real file system of 64 KiB (tmpfs), when the tests run as root and may
// mount one: the document does not fit.
TEST(PdfFileJob, AFileOnASmallFileSystemThatFillsIsNotTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mount = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(mount));
    QProcess mounting;
    mounting.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount});
    if (!mounting.waitForFinished(30000) || mounting.exitStatus() != QProcess::NormalExit || mounting.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs could be mounted: " << mounting.readAllStandardError().toStdString();
    struct Unmount {
        QString at;
        ~Unmount()
        {
            QProcess p;
            p.start(QStringLiteral("umount"), {at});
            p.waitForFinished(30000);
        }
    } unmount{mount};
    const QString path = mount + "/out.pdf";
    writeBytes(path, "kept");
    auto dev = PRINTINGDEVICE::PDF(path);
    TESTJOB job(dev.get(), [](TESTJOB& j) { noisyPages(j, 8); });
    EXPECT_TRUE(job.START());
    const QUEUEANSWER sent = job.SENT();
    EXPECT_FALSE(sent.TAKEN);
    EXPECT_EQ(sent.FILE, path);
    EXPECT_EQ(sent.REASON.toStdString(), "No space left on device");
    EXPECT_EQ(fileBytes(path), "kept");
    EXPECT_EQ(QDir(mount).entryList(QDir::Files | QDir::Hidden), QStringList({"out.pdf"}));
}
