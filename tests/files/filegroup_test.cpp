// A group change's journal planted by hand: only one that names plain files
// of its own folder, by the file numbers they show, is followed; any other
// is refused and kept, and nothing of the folder or outside it moves.
#include "platform/files/files.h"

#include "support/iofaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct PlantedEntry {
    QString target, kept;
    QString oldFile;   // whose file number the journal records as the old one ("" none)
    QString newFile;   // whose file number it records as the staged one
};

class PlantedJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.path() + QStringLiteral("/g/");
        outside = tmp.path() + QStringLiteral("/out/");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
        Write(folder + "a.dbf", "old a");
        Write(folder + "b.dbf", "bee");
        Write(outside + "secret.dbf", "secret");
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    static struct stat Lstat(const QString& path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st;
    }
    // Bytes with a right sum after them, as a group ends its journal.
    static QByteArray Summed(const QByteArray& body)
    {
        return body + "sum\t" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
    }
    // The journal's bytes, as a group writes them, with a right sum.
    QByteArray Journal(const QList<PlantedEntry>& entries, const QByteArray& header = "cvdfilegroup 1\n") const
    {
        QByteArray out = header;
        for (const PlantedEntry& e : entries) {
            auto number = [](const struct stat& st) {
                return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino));
            };
            out += "entry\t" + e.target.toUtf8() + '\t' + e.kept.toUtf8() + '\t'
                   + (e.oldFile.isEmpty() ? QByteArray("-") : number(Lstat(folder + e.oldFile))) + '\t'
                   + number(Lstat(folder + e.newFile)) + '\n';
        }
        return out + "sum\t" + QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex() + '\n';
    }
    // Every name under both folders with what it is: its bytes, or where
    // a link leads.
    QMap<QString, QByteArray> Seen() const
    {
        QMap<QString, QByteArray> out;
        for (const QString& dir : {folder, outside}) {
            for (const QFileInfo& i : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot)) {
                QByteArray what;
                if (i.isSymLink())
                    what = "link to " + QFile::encodeName(i.symLinkTarget());
                else if (i.isFile())
                    what = QString::number(i.size()).toUtf8() + " " + QByteArray::number(quint64(Lstat(i.filePath()).st_ino));
                else
                    what = "other";
                out[i.filePath()] = what;
            }
        }
        return out;
    }
    QTemporaryDir tmp;
    QString folder, outside;
};

} // namespace

TEST_F(PlantedJournalTest, AJournalOfThisKindIsFollowed)
{
    Write(folder + "a.dbf.cvdstaged", "new a");
    Write(folder + "c.dbf.cvdstaged", "new c");
    Write(folder + FileGroupJournalName(),
          Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}, {"c.dbf", "c.dbf.cvdold", "", "c.dbf.cvdstaged"}}));
    const FileGroupSettling s = FileGroupSettle(folder);
    EXPECT_EQ(s.outcome, FileGroupSettling::Finished) << s.why.toStdString();
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.dbf", "a.olf", "b.dbf", "c.dbf"}));
    QFile a(folder + "a.dbf"), kept(folder + "a.olf");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new a");
    EXPECT_EQ(kept.readAll(), "old a");
}

TEST_F(PlantedJournalTest, APlantedJournalMovesNothing)
{
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a target outside the folder",
         [this] {
             Write(folder + "secret.dbf.cvdstaged", "planted");
             QByteArray j = Journal({{"secret.dbf", "secret.olf", "", "secret.dbf.cvdstaged"}});
             j.replace("secret.dbf\t", "../out/secret.dbf\t");
             Write(folder + FileGroupJournalName(), j.left(j.indexOf("sum\t")) + "sum\t"
                                                       + QCryptographicHash::hash(j.left(j.indexOf("sum\t")),
                                                                                  QCryptographicHash::Sha256)
                                                             .toHex()
                                                       + '\n');
         }},
        {"a kept name outside the folder",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(),
                   Journal({{"a.dbf", "../out/kept.dbf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a staged file that is a link to another table",
         [this] {
             ASSERT_TRUE(QFile::link(folder + "b.dbf", folder + "a.dbf.cvdstaged"));
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a staged file that is a link out of the folder",
         [this] {
             ASSERT_TRUE(QFile::link(outside + "secret.dbf", folder + "a.dbf.cvdstaged"));
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a staged file that is another name of a table",
         [this] {
             ASSERT_EQ(::link(QFile::encodeName(folder + "b.dbf").constData(),
                              QFile::encodeName(folder + "a.dbf.cvdstaged").constData()),
                       0);
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a kept name that is a link out of the folder",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             ASSERT_TRUE(QFile::link(outside + "secret.dbf", folder + "a.olf"));
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a target that is a link out of the folder",
         [this] {
             ASSERT_TRUE(QFile::link(outside + "secret.dbf", folder + "c.dbf"));
             Write(folder + "c.dbf.cvdstaged", "new c");
             Write(folder + FileGroupJournalName(), Journal({{"c.dbf", "c.olf", "c.dbf", "c.dbf.cvdstaged"}}));
         }},
        {"a target in another letter case than the file there",
         [this] {
             Write(folder + "A.DBF.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Journal({{"A.DBF", "A.OLF", "", "A.DBF.cvdstaged"}}));
         }},
        {"an old file number that is not the target's",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "b.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a journal that is a link",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(outside + "journal", Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}));
             ASSERT_TRUE(QFile::link(outside + "journal", folder + FileGroupJournalName()));
         }},
        {"a journal that is a pipe",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             ASSERT_EQ(::mkfifo(QFile::encodeName(folder + FileGroupJournalName()).constData(), 0644), 0);
         }},
        // A kept name is the target's own copy: never another file of the
        // folder, which the old file would replace.
        {"a kept name that is another table of the folder",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "b.dbf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a kept name that is another table's copy",
         [this] {
             Write(folder + "b.olf", "b's copy");
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "b.olf", "a.dbf", "a.dbf.cvdstaged"}}));
         }},
        {"a memo file kept under its table's copy",
         [this] {
             Write(folder + "a.dbt", "old memo");
             Write(folder + "a.olf", "a's copy");
             Write(folder + "a.dbt.cvdstaged", "new memo");
             Write(folder + FileGroupJournalName(), Journal({{"a.dbt", "a.olf", "a.dbt", "a.dbt.cvdstaged"}}));
         }},
        // A journal of another version, whole and past its commit point
        // (a.dbf is under its kept name): its staged file is all there is
        // of a.dbf.
        {"a journal of another version past its commit point",
         [this] {
             ASSERT_TRUE(QFile::rename(folder + "a.dbf", folder + "a.olf"));
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(),
                   Journal({{"a.dbf", "a.olf", "a.olf", "a.dbf.cvdstaged"}}, "cvdfilegroup 2\n"));
         }},
        {"a journal of no version",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Summed("entries follow\n"));
         }},
        // Not written whole, yet a target is missing with its kept file
        // beside it: its staged file is never removed.
        {"a journal not written whole with a target missing beside its copy",
         [this] {
             ASSERT_TRUE(QFile::rename(folder + "a.dbf", folder + "a.olf"));
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), "cvdfilegroup 1\n");
         }},
        {"no journal, with a target missing beside its temporary kept name",
         [this] {
             ASSERT_TRUE(QFile::rename(folder + "a.dbf", folder + "a.dbf.cvdold"));
             Write(folder + "a.dbf.cvdstaged", "new a");
         }},
        // The file numbers swapped: the target shows the number recorded
        // as the new file's while the staged file (the old number) is still
        // there. Nothing was moved: it is no change finished.
        {"a journal with its file numbers swapped",
         [this] {
             Write(folder + "a.dbf.cvdstaged", "new a");
             Write(folder + FileGroupJournalName(), Journal({{"a.dbf", "a.olf", "a.dbf.cvdstaged", "a.dbf"}}));
         }},
    };
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        QDir(outside).removeRecursively();
        SetUp();
        c.plant();
        const QMap<QString, QByteArray> planted = Seen();
        const FileGroupSettling s = FileGroupSettle(folder);
        EXPECT_EQ(s.outcome, FileGroupSettling::Refused) << c.what;
        EXPECT_FALSE(s.why.isEmpty()) << c.what;
        EXPECT_EQ(Seen(), planted) << c.what << ": " << s.why.toStdString();
        // A new change of the folder is refused while the journal stays.
        FILEGROUP group;
        QString why;
        EXPECT_FALSE(group.STAGEBYTES(folder + "b.dbf", "new b", &why)) << c.what;
        EXPECT_EQ(Seen(), planted) << c.what;
    }
}

// Only the names a group stages are its own: a staged table left with no
// journal goes, while a user's file and a folder that merely end in
// ".cvdstaged" stay, are not told as left-overs, and keep no change of the
// folder from going through.
TEST_F(PlantedJournalTest, OnlyTheGroupsOwnStagedNamesAreRemoved)
{
    Write(folder + "c.dbf.cvdstaged", "left by a change cut short");
    Write(folder + ".c.dbt.cvdstaged.cvdtmp-a1B2c3", "half a staging");
    Write(folder + "notes.txt.cvdstaged", "the user's own notes");
    Write(folder + ".notes.txt.cvdstaged.cvdtmp-a1B2c3", "the user's own");
    ASSERT_TRUE(QDir().mkpath(folder + "x.dbf.cvdstaged/inside"));
    const FileGroupSettling s = FileGroupSettle(folder);
    EXPECT_EQ(s.outcome, FileGroupSettling::Discarded);
    EXPECT_TRUE(s.why.isEmpty()) << s.why.toStdString();
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList{".notes.txt.cvdstaged.cvdtmp-a1B2c3", "a.dbf", "b.dbf", "notes.txt.cvdstaged",
                                  "x.dbf.cvdstaged"}));
    // Nothing of its own is left: the next opening finds nothing to settle.
    const FileGroupSettling again = FileGroupSettle(folder);
    EXPECT_EQ(again.outcome, FileGroupSettling::Nothing) << again.why.toStdString();
    FILEGROUP group;
    QString why;
    ASSERT_TRUE(group.STAGEBYTES(folder + "b.dbf", "new b", &why)) << why.toStdString();
    ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
    QFile b(folder + "b.dbf"), notes(folder + "notes.txt.cvdstaged");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly) && notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new b");
    EXPECT_EQ(notes.readAll(), "the user's own notes");
    // A group never stages a name it would not take for its own.
    FILEGROUP other;
    EXPECT_FALSE(other.STAGEBYTES(folder + "notes.txt", "planted", &why));
    EXPECT_TRUE(QDir(folder + "x.dbf.cvdstaged").exists());
}

// A group's journal says whose change it is, from its first staged file on,
// and the opening that settles it says so; a journal of an earlier build
// that names no change is still followed.
TEST_F(PlantedJournalTest, TheSettlingSaysWhoseChangeItWas)
{
    // A group in a process of its own, killed at the named point.
    auto killedAt = [](const char* point, const std::function<void(FILEGROUP&)>& change) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            static const char* wanted = nullptr;
            wanted = point;
            FILEGROUP group;
            group.WRITEPOINTS([](const char* p) {
                if (std::strcmp(p, wanted) == 0)
                    ::kill(::getpid(), SIGKILL);
            });
            change(group);
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        return WIFSIGNALED(status);
    };
    const QString a = folder + "a.dbf", b = folder + "b.olf";
    ASSERT_TRUE(killedAt("group:aside", [&](FILEGROUP& group) {
        group.WHOSE(QStringLiteral("restore"));
        if (group.STAGEBYTES(a, "new a")) {
            group.KEEP(a, folder + "a.olf");
            (void)group.COMMIT();
        }
    }));
    const FileGroupSettling s = FileGroupSettle(folder);
    EXPECT_EQ(s.outcome, FileGroupSettling::Finished) << s.why.toStdString();
    EXPECT_EQ(s.change, QStringLiteral("restore"));
    EXPECT_EQ(s.targets, QStringList{"a.dbf"});
    ASSERT_TRUE(killedAt("group:staged", [&](FILEGROUP& group) {
        group.WHOSE(QStringLiteral("merge"));
        (void)group.STAGEBYTES(b, "copy of b");
    }));
    const FileGroupSettling d = FileGroupSettle(folder);
    EXPECT_EQ(d.outcome, FileGroupSettling::Discarded) << d.why.toStdString();
    EXPECT_EQ(d.change, QStringLiteral("merge"));
    EXPECT_EQ(d.targets, QStringList{"b.olf"});
    EXPECT_FALSE(QFile::exists(b));
    // A journal that names no change.
    Write(folder + "c.dbf.cvdstaged", "new c");
    Write(folder + FileGroupJournalName(), Journal({{"c.dbf", "c.olf", "", "c.dbf.cvdstaged"}}));
    const FileGroupSettling old = FileGroupSettle(folder);
    EXPECT_EQ(old.outcome, FileGroupSettling::Finished) << old.why.toStdString();
    EXPECT_EQ(old.change, QString());
    EXPECT_TRUE(QFile::exists(folder + "c.dbf"));
}

// A finished change whose journal can be neither removed nor emptied (both
// calls failing, with EIO or EROFS) is marked finished and told for the error
// log: the next opening retires it without following it, even after its
// target was replaced since (as a pack replaces a table), and never takes it
// for a change cut short. One that still cannot be retired stays, followed
// by no opening, and is told again.
TEST_F(PlantedJournalTest, AFinishedChangeWhoseJournalCannotBeRetiredIsNeverFollowedAgain)
{
    const QString journal = folder + FileGroupJournalName(), a = folder + "a.dbf";
    for (const int error : {EIO, EROFS}) {
        SCOPED_TRACE(std::strerror(error));
        QFile::remove(journal);
        QFile::remove(folder + "a.olf");
        Write(a, "old a");
        {
            // Both calls fail from the moment every file is in place.
            std::optional<iofaults::UnremovableFiles> unremovable;
            FILEGROUP group;
            group.WRITEPOINTS([&](const char* point) {
                if (std::strcmp(point, "group:done") == 0 && !unremovable)
                    unremovable.emplace(".cvdgroup", true, error);
            });
            group.WHOSE(QStringLiteral("restore"));
            QString why;
            ASSERT_TRUE(group.STAGEBYTES(a, "new a", &why)) << why.toStdString();
            group.KEEP(a, folder + "a.olf");
            ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
            ASSERT_TRUE(unremovable.has_value());
            EXPECT_TRUE(group.RETIREFAULT().contains(journal)) << group.RETIREFAULT().toStdString();
            ASSERT_TRUE(QFile::exists(journal));
            // An opening while the journal still cannot go: nothing under way,
            // nothing moved, the journal told again.
            const FileGroupSettling stays = FileGroupSettle(folder);
            EXPECT_EQ(stays.outcome, FileGroupSettling::Nothing) << stays.why.toStdString();
            EXPECT_TRUE(stays.retireFault.contains(journal)) << stays.retireFault.toStdString();
        }
        // The table replaced by a new file, as a pack does.
        Write(folder + "a.dbf.new", "packed a");
        ASSERT_EQ(::rename(QFile::encodeName(folder + "a.dbf.new").constData(), QFile::encodeName(a).constData()), 0);
        const QMap<QString, QByteArray> packed = Seen();
        const FileGroupSettling s = FileGroupSettle(folder);
        EXPECT_EQ(s.outcome, FileGroupSettling::Nothing) << s.why.toStdString();
        EXPECT_TRUE(s.why.isEmpty()) << s.why.toStdString();
        EXPECT_TRUE(s.retireFault.isEmpty()) << s.retireFault.toStdString();
        EXPECT_FALSE(QFile::exists(journal));
        QMap<QString, QByteArray> expected = packed;
        expected.remove(journal);
        EXPECT_EQ(Seen(), expected);
        QFile kept(folder + "a.olf");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old a");
        EXPECT_EQ(FileGroupSettle(folder).outcome, FileGroupSettling::Nothing);
    }
}

// A whole journal of another version is refused and kept with the reason,
// even where nothing shows that its change passed its commit point (every
// target in place): its staged files are never taken for left-overs of a
// change cut short, and nothing is removed.
TEST_F(PlantedJournalTest, AJournalOfAnotherVersionIsRefusedWithItsTargetsInPlace)
{
    Write(folder + "a.dbf.cvdstaged", "new a");
    Write(folder + FileGroupJournalName(),
          Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}, "cvdfilegroup 2\nchange\trestore\n"));
    const QMap<QString, QByteArray> planted = Seen();
    const FileGroupSettling s = FileGroupSettle(folder);
    EXPECT_EQ(s.outcome, FileGroupSettling::Refused);
    EXPECT_TRUE(s.why.contains(QStringLiteral("another version"))) << s.why.toStdString();
    EXPECT_TRUE(s.why.contains(FileGroupJournalName())) << s.why.toStdString();
    EXPECT_EQ(Seen(), planted) << s.why.toStdString();
}
