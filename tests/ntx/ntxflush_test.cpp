// An index written to stay (the caller's bord.ntx) is proven on the disk by
// its folder's flush after the rename. A folder whose filesystem cannot
// flush folders (EINVAL, ENOTSUP, EOPNOTSUPP) is no failure; one whose flush
// fails (EIO) leaves the index in place but not proven, which is told as a
// warning through the error handler, naming the file and the cause.
#include "platform/dbf/ntx.h"
#include "platform/sys/error.h"

#include "support/iofaults.h"
#include "support/seams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(NtxFolderFlush, AnIndexWhoseFolderCannotBeFlushedIsWrittenAndToldOnlyForARealFailure)
{
    const struct {
        int ERROR;
        bool TOLD;
    } cases[] = {{EINVAL, false}, {ENOTSUP, false}, {EOPNOTSUPP, false}, {EIO, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ERROR ? std::strerror(c.ERROR) : "a sound folder");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
        QList<ERRORINFO> raised;
        TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO& e) {
            raised << e;
            return ErrorChoice::Quit;
        };
        int quits = 0;
        TESTSEAMS::SET(ErrorQuitAction()) = [&](int) { ++quits; };
        const QString path = dir.path() + QStringLiteral("/bord.ntx");
        QString error;
        bool written = false;
        int answered = 0;
        {
            std::optional<iofaults::FolderFlushAnswers> folders;
            if (c.ERROR != 0)
                folders.emplace(c.ERROR, dir.path());
            written = cvd::ntx::write(path, QStringLiteral("CORD"), 3, 0, false,
                                      {{QByteArray("  2"), 1}, {QByteArray("  1"), 2}}, &error);
            answered = folders ? folders->answered() : 0;
        }
        EXPECT_TRUE(written) << error.toStdString();
        EXPECT_EQ(answered, c.ERROR != 0 ? 1 : 0);
        const std::optional<cvd::ntx::File> read = cvd::ntx::read(path, &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        EXPECT_EQ(read->entries.size(), 2);
        ASSERT_EQ(raised.size(), c.TOLD ? 1 : 0);
        EXPECT_EQ(quits, 0);
        if (c.TOLD) {
            const ERRORINFO& e = raised.first();
            EXPECT_TRUE(ErrorOnlyTold(e));
            EXPECT_TRUE(e.DESCRIPTION.contains(QStringLiteral("bord.ntx was written"))
                        && e.DESCRIPTION.contains(QStringLiteral("not proven"))
                        && e.DESCRIPTION.contains(QString::fromLocal8Bit(std::strerror(EIO))))
                << e.DESCRIPTION.toStdString();
        }
    }
}

} // namespace
