// A PDF file's job writes the file whole or not at all: a disk that fills
// while it prints (the fault injector's, or a real small file system) leaves
// the job not taken, naming the file and the cause, the earlier file with
// its bytes and no temporary file beside it. The temporary a print left (it
// was killed, or its temporary could not be removed) goes with the next
// print into the folder; that of a print still under way stays.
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

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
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

namespace {

// The temporaries of out.pdf beside it, as named there.
QStringList pdfTemporaries(const QString& dir)
{
    QStringList names = QDir(dir).entryList({QStringLiteral(".out.pdf.cvdtmp-*")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    names.sort();
    return names;
}

// A page of black squares.
void squarePage(TESTJOB& job, int page)
{
    if (DC* dc = job.CANVAS())
        dc->FillRect(QRect(100 * page, 100, 300, 300), RGBCOLOR(0, 0, 0));
}

// A print of out.pdf in a process of its own: killed (SIGKILL) in the
// middle of its second page, as a print the user or the system ends; or
// (live) stopped in its second page until let go, then finished.
class PrintElsewhere {
public:
    PrintElsewhere() = default;
    PrintElsewhere(const PrintElsewhere&) = delete;
    PrintElsewhere& operator=(const PrintElsewhere&) = delete;
    ~PrintElsewhere() { finish(); }

    // Starts the print: true once it is killed (live false), or stands in
    // its second page (live true).
    bool start(const QString& path, bool live)
    {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return false;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(release_[1]);
            auto dev = PRINTINGDEVICE::PDF(path);
            TESTJOB job(dev.get(), [this, live](TESTJOB& j) {
                squarePage(j, 0);
                if (!j.NEWPAGE())
                    ::_exit(2);
                squarePage(j, 1);
                if (!live)
                    ::kill(::getpid(), SIGKILL);
                (void)!::write(ready_[1], "y", 1);
                char c = 0;
                (void)!::read(release_[0], &c, 1);   // a byte, or the end when this process ends
            });
            const bool printed = job.START() && job.SENT().TAKEN;
            ::_exit(printed ? 0 : 1);
        }
        closeFd(ready_[1]);
        closeFd(release_[0]);
        if (pid_ < 0)
            return false;
        if (!live)
            return finish() == -SIGKILL;
        char c = 0;
        return ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    // Lets a live print go on and waits for the process: its exit code (0
    // when its file was put in place), or minus the signal that ended it.
    int finish()
    {
        int result = -1;
        if (pid_ > 0) {
            closeFd(release_[1]);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0) {
            }
            result = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
            pid_ = -1;
        }
        for (int* fd : {&ready_[0], &ready_[1], &release_[0], &release_[1]})
            closeFd(*fd);
        return result;
    }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
};

}  // namespace

// A print killed while it writes leaves its temporary beside the file: the
// next print into the folder removes it, and never the temporary of a print
// still under way in another process, which goes on to put its file in place.
TEST(PdfFileJob, TheNextPrintRemovesTheTemporaryOfAKilledPrintButNotALiveOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.pdf");
    PrintElsewhere killed;
    ASSERT_TRUE(killed.start(path, false));
    const QStringList left = pdfTemporaries(dir.path());
    ASSERT_EQ(left.size(), 1) << "the killed print left no temporary";
    EXPECT_FALSE(QFile::exists(path));
    PrintElsewhere live;
    ASSERT_TRUE(live.start(path, true));
    QStringList underWay = pdfTemporaries(dir.path());
    underWay.removeAll(left[0]);
    ASSERT_EQ(underWay.size(), 1) << "the live print has no temporary";

    auto dev = PRINTINGDEVICE::PDF(path);
    TESTJOB job(dev.get(), [](TESTJOB& j) { squarePage(j, 2); });
    ASSERT_TRUE(job.START());
    EXPECT_TRUE(job.SENT().TAKEN) << job.SENT().REASON.toStdString();
    EXPECT_TRUE(fileBytes(path).startsWith("%PDF"));
    EXPECT_EQ(pdfTemporaries(dir.path()), underWay) << "the killed print's temporary stayed, or the live one went";

    EXPECT_EQ(live.finish(), 0) << "the live print did not put its file in place";
    EXPECT_TRUE(fileBytes(path).startsWith("%PDF"));
    EXPECT_EQ(pdfTemporaries(dir.path()), QStringList());
}

// A print whose file cannot be written, and whose temporary then cannot be
// removed, leaves the temporary: the next print into the folder removes it.
TEST(PdfFileJob, TheNextPrintRemovesATemporaryWhoseRemovalFailed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.pdf");
    writeBytes(path, "kept");
    {
        auto dev = PRINTINGDEVICE::PDF(path);
        TESTJOB job(dev.get(), [](TESTJOB& j) { noisyPages(j, 2); });
        iofaults::IOFAULTS faults(dir.path(), 0, iofaults::MODE::ONCE);
        faults.failing("unlink .out.pdf.cvdtmp-*", 1);
        const iofaults::FillingFile disk(QStringLiteral("out.pdf"), 4096);
        EXPECT_TRUE(job.START());
        EXPECT_FALSE(job.SENT().TAKEN);
        EXPECT_TRUE(faults.anyFailed()) << "the temporary was never removed";
    }
    EXPECT_EQ(fileBytes(path), "kept");
    ASSERT_EQ(pdfTemporaries(dir.path()).size(), 1);
    auto dev = PRINTINGDEVICE::PDF(path);
    TESTJOB job(dev.get(), [](TESTJOB& j) { squarePage(j, 0); });
    ASSERT_TRUE(job.START());
    EXPECT_TRUE(job.SENT().TAKEN) << job.SENT().REASON.toStdString();
    EXPECT_TRUE(fileBytes(path).startsWith("%PDF"));
    EXPECT_EQ(pdfTemporaries(dir.path()), QStringList());
}
