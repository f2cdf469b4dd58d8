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
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // A restore of a.dbf (its old file kept as a.olf) whose journal the
    // share let be neither removed nor emptied once it was finished: marked
    // finished, the journal stays.
    void LeaveAMarkedJournal()
    {
        const QString a = folder + "a.dbf";
        std::optional<iofaults::UnremovableFiles> unremovable;
        FILEGROUP group;
        group.WRITEPOINTS([&](const char* point) {
            if (std::strcmp(point, "group:done") == 0 && !unremovable)
                unremovable.emplace(".cvdgroup", true);
        });
        group.WHOSE(QStringLiteral("restore"));
        QString why;
        ASSERT_TRUE(group.STAGEBYTES(a, "new a", &why)) << why.toStdString();
        group.KEEP(a, folder + "a.olf");
        ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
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

namespace {

// What the journal of a finished change holds once its writer is done.
enum class RetiredJournal { Gone, Marked, Whole, Empty };

RetiredJournal RetiredJournalOf(const QString& journal, QByteArray* bytes)
{
    QFile f(journal);
    if (!f.exists())
        return RetiredJournal::Gone;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    *bytes = f.readAll();
    if (bytes->isEmpty())
        return RetiredJournal::Empty;
    // Written from its start, never after a hole: no byte of it is zero.
    EXPECT_FALSE(bytes->contains('\0')) << bytes->toStdString();
    EXPECT_TRUE(bytes->startsWith("cvdfilegroup 1\nchange\trestore\n")) << bytes->toStdString();
    return bytes->endsWith("\nfinished\n") ? RetiredJournal::Marked : RetiredJournal::Whole;
}

} // namespace

// Every way the retirement of a finished change's journal can go wrong
// (its removal not carried out, or carried out and told failed; its
// emptying carried out or not, told failed but carried out, or not flushed;
// the mark not written or not flushed; the folder not flushed) leaves a
// journal the next opening accepts: it retires it, follows nothing of it
// that the writer finished, and moves nothing. The mark is never written
// after a hole (a journal emptied in the file but not on the disk), and
// the error log is told what the file holds, read back, never what a call
// answered.
TEST_F(PlantedJournalTest, EveryJournalAFinishedChangeLeavesIsAcceptedByTheNextOpening)
{
    const QString journal = folder + FileGroupJournalName(), a = folder + "a.dbf";
    using Faults = std::vector<std::shared_ptr<void>>;
    const struct {
        const char* what;
        std::function<Faults()> arm;   // armed once every file is in place
        RetiredJournal left;
        QStringList told;              // what the error log is told ("" none)
    } cases[] = {
        {"removal refused, the emptying landed but could not be flushed",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", false),
                           std::make_shared<iofaults::FailingFlush>("filegroup.cvdgroup")};
         },
         RetiredJournal::Marked,
         {"could not be removed (Read-only file system), and it was emptied in the file, but the emptying is not proven on "
          "the disk (Input/output error)",
          "it was marked finished, but the mark could not be written to the disk (Input/output error)",
          "the file is marked finished, and an opening removes it without following it again",
          "Should the disk lose what could not be written to it"}},
        {"removal refused, the emptying carried out and told failed",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", false),
                           std::make_shared<iofaults::CutLandsButFails>("filegroup.cvdgroup")};
         },
         RetiredJournal::Marked,
         {"it was emptied in the file, but the emptying is not proven on the disk (Input/output error)",
          "; it was marked finished.",
          "the file is marked finished, and an opening removes it"}},
        {"removal and emptying refused",
         [&] { return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", true)}; },
         RetiredJournal::Marked,
         {"could be neither removed (Read-only file system) nor emptied (Read-only file system)",
          "; it was marked finished.", "the file is marked finished"}},
        {"removal and emptying refused, the mark could not be flushed",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", true),
                           std::make_shared<iofaults::FailingFlush>("filegroup.cvdgroup")};
         },
         RetiredJournal::Marked,
         {"the mark could not be written to the disk", "the file is marked finished",
          "Should the disk lose what could not be written to it"}},
        {"removal and emptying refused, the mark could not be written",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", true),
                           std::make_shared<iofaults::FullFolder>(folder)};
         },
         RetiredJournal::Whole,
         {"could be neither removed (Read-only file system) nor emptied",
          "it could not be marked finished (No space left on device)",
          "the file holds the change whole, and an opening takes it for one cut short and finishes it again"}},
        {"removal refused, the emptying landed but could not be flushed, the mark could not be written",
         [&] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", false),
                           std::make_shared<iofaults::FailingFlush>("filegroup.cvdgroup"),
                           std::make_shared<iofaults::FullFolder>(folder)};
         },
         RetiredJournal::Empty,
         {"the emptying is not proven on the disk", "it could not be marked finished",
          "the file is empty, and an opening finds no change in it",
          "Should the disk lose what could not be written to it"}},
        {"removal carried out and told failed",
         [&] { return Faults{std::make_shared<iofaults::UnlinkLandsButFails>(journal, false)}; },
         RetiredJournal::Gone,
         {}},
        {"removal carried out and told failed, the share dropped after it",
         [&] { return Faults{std::make_shared<iofaults::UnlinkLandsButFails>(journal, true)}; },
         RetiredJournal::Gone,
         {"was removed, but neither the removal could be written to the disk", "nor the file emptied"}},
        {"removal carried out, the folder and the emptying could not be flushed",
         [&] {
             return Faults{std::make_shared<iofaults::FolderFlushAnswers>(EIO, folder),
                           std::make_shared<iofaults::FailingFile>(journal, iofaults::FailingFile::FLUSHES)};
         },
         RetiredJournal::Gone,
         {"was removed, but neither the removal could be written to the disk",
          "nor the emptying of the file proven there (Input/output error)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(journal);
        QFile::remove(folder + "a.olf");
        Write(a, "old a");
        Write(folder + "b.dbf", "bee");
        QString fault;
        {
            Faults armed;
            FILEGROUP group;
            group.WRITEPOINTS([&](const char* point) {
                if (std::strcmp(point, "group:done") == 0 && armed.empty())
                    armed = c.arm();
            });
            group.WHOSE(QStringLiteral("restore"));
            QString why;
            ASSERT_TRUE(group.STAGEBYTES(a, "new a", &why)) << why.toStdString();
            group.KEEP(a, folder + "a.olf");
            ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
            ASSERT_FALSE(armed.empty());
            fault = group.RETIREFAULT();
        }
        QByteArray bytes;
        EXPECT_EQ(RetiredJournalOf(journal, &bytes), c.left) << bytes.toStdString();
        if (c.told.isEmpty()) {
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        } else {
            EXPECT_TRUE(fault.startsWith(journal)) << fault.toStdString();
        }
        for (const QString& part : c.told)
            EXPECT_TRUE(fault.contains(part)) << fault.toStdString() << "\n  lacks: " << part.toStdString();
        // The next opening accepts it: a journal marked finished, or empty,
        // is retired and nothing is followed; a whole one finds every file
        // in place; none is refused.
        const QMap<QString, QByteArray> before = Seen();
        const FileGroupSettling next = FileGroupSettle(folder);
        EXPECT_EQ(next.outcome, c.left == RetiredJournal::Whole ? FileGroupSettling::Finished : FileGroupSettling::Nothing)
            << next.why.toStdString();
        EXPECT_TRUE(next.why.isEmpty()) << next.why.toStdString();
        EXPECT_TRUE(next.retireFault.isEmpty()) << next.retireFault.toStdString();
        EXPECT_FALSE(QFile::exists(journal));
        QMap<QString, QByteArray> expected = before;
        expected.remove(journal);
        EXPECT_EQ(Seen(), expected);
        QFile newA(a), kept(folder + "a.olf");
        ASSERT_TRUE(newA.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(newA.readAll(), "new a");
        EXPECT_EQ(kept.readAll(), "old a");
        // And the folder takes the next change.
        FILEGROUP after;
        QString why;
        ASSERT_TRUE(after.STAGEBYTES(folder + "b.dbf", "new b", &why)) << why.toStdString();
        EXPECT_TRUE(after.COMMIT(&why)) << why.toStdString();
        EXPECT_TRUE(after.RETIREFAULT().isEmpty()) << after.RETIREFAULT().toStdString();
    }
}

// An opening that finds a journal marked finished and can retire it no
// better than its writer (its removal refused, its emptying landed but not
// flushed) says so, with what the file holds then; it is followed by no
// opening, and the next one that can retire it does.
TEST_F(PlantedJournalTest, AMarkedJournalAnOpeningCannotRetireIsToldAsItStands)
{
    const QString journal = folder + FileGroupJournalName();
    ASSERT_NO_FATAL_FAILURE(LeaveAMarkedJournal());
    QByteArray bytes;
    ASSERT_EQ(RetiredJournalOf(journal, &bytes), RetiredJournal::Marked);
    {
        const iofaults::UnremovableFiles unremovable(".cvdgroup", false);
        const iofaults::FailingFlush flush("filegroup.cvdgroup");
        const FileGroupSettling s = FileGroupSettle(folder);
        EXPECT_EQ(s.outcome, FileGroupSettling::Nothing) << s.why.toStdString();
        for (const char* part : {"could not be removed (Read-only file system), and it was emptied in the file, but the "
                                 "emptying is not proven on the disk (Input/output error), and it was of a change "
                                 "that was finished",
                                 "the file is empty, and an opening finds no change in it",
                                 "should the disk lose the emptying, it holds the journal as this opening found it"})
            EXPECT_TRUE(s.retireFault.contains(QString::fromLatin1(part))) << s.retireFault.toStdString();
    }
    EXPECT_EQ(RetiredJournalOf(journal, &bytes), RetiredJournal::Empty);
    const FileGroupSettling s = FileGroupSettle(folder);
    EXPECT_EQ(s.outcome, FileGroupSettling::Nothing) << s.why.toStdString();
    EXPECT_TRUE(s.retireFault.isEmpty()) << s.retireFault.toStdString();
    EXPECT_FALSE(QFile::exists(journal));
}

// The journals a finished change's writer leaves, planted: the mark after
// the whole journal, after bytes never written, or cut short; the mark
// after nothing but zeros (as the version before this one wrote it where
// the journal had been emptied in the file), or alone. Each is retired
// without being followed, though its target was replaced since (as a pack
// replaces a table): no file moves. A journal cut short before its commit
// point is never taken for a finished one, whatever follows it: its staged
// file goes, as for any change cut short; and zeros alone are no mark.
TEST_F(PlantedJournalTest, AFinishedMarkIsReadWhereverItStandsNeverAfterAJournalCutShort)
{
    const QString journal = folder + FileGroupJournalName();
    auto finishedChange = [&] {
        // The change finished: a.dbf the new file, the old one kept as a.olf.
        Write(folder + "a.olf", "old a");
        Write(folder + "a.dbf", "new a");
        const QByteArray j = Journal({{"a.dbf", "a.olf", "a.olf", "a.dbf"}}, "cvdfilegroup 1\nchange\trestore\n");
        // a.dbf replaced since: a journal followed now would be refused.
        Write(folder + "a.dbf.new", "packed a");
        EXPECT_EQ(::rename(QFile::encodeName(folder + "a.dbf.new").constData(),
                           QFile::encodeName(folder + "a.dbf").constData()),
                  0);
        return j;
    };
    const QByteArray zeros(300, '\0');
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> journalOf;   // of the whole journal
    } marked[] = {
        {"the mark after the journal", [](const QByteArray& j) { return j + "finished\n"; }},
        {"the start of the mark", [](const QByteArray& j) { return j + "fini"; }},
        {"the start of the mark, then zeros", [](const QByteArray& j) { return j + "fin" + QByteArray(9, '\0'); }},
        {"zeros after the journal", [](const QByteArray& j) { return j + QByteArray(9, '\0'); }},
        {"zeros, then the mark, after the journal", [&](const QByteArray& j) { return j + zeros + "finished\n"; }},
        {"the mark after zeros as long as the journal was",
         [](const QByteArray& j) { return QByteArray(j.size(), '\0') + "finished\n"; }},
        {"the start of the mark after zeros", [](const QByteArray& j) { return QByteArray(j.size(), '\0') + "fin"; }},
        {"the mark alone", [](const QByteArray&) { return QByteArray("finished\n"); }},
    };
    for (const auto& c : marked) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir(outside).removeRecursively();
        SetUp();
        Write(journal, c.journalOf(finishedChange()));
        const QMap<QString, QByteArray> planted = Seen();
        const FileGroupSettling s = FileGroupSettle(folder);
        EXPECT_EQ(s.outcome, FileGroupSettling::Nothing) << s.why.toStdString();
        EXPECT_TRUE(s.why.isEmpty()) << s.why.toStdString();
        EXPECT_TRUE(s.retireFault.isEmpty()) << s.retireFault.toStdString();
        QMap<QString, QByteArray> expected = planted;
        expected.remove(journal);
        EXPECT_EQ(Seen(), expected);
    }
    // Cut short before its commit point, with its staged file there.
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> journalOf;
    } cutShort[] = {
        {"its opening, then the mark", [](const QByteArray&) { return QByteArray("cvdfilegroup 1\nchange\trestore\nfinished\n"); }},
        {"cut in a name that ends as the mark starts",
         [](const QByteArray& j) { return j.left(j.indexOf("a.olf\t") + 5); }},
        {"a wrong sum, then the mark",
         [](const QByteArray& j) {
             QByteArray bad = j;
             bad[bad.indexOf("sum\t") + 4] = bad[bad.indexOf("sum\t") + 4] == '0' ? '1' : '0';
             return bad + "finished\n";
         }},
        {"zeros alone", [&](const QByteArray&) { return zeros; }},
    };
    for (const auto& c : cutShort) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir(outside).removeRecursively();
        SetUp();
        Write(folder + "a.dbf.cvdstaged", "staged a");
        const QByteArray j = Journal({{"a.dbf", "a.olf", "a.dbf", "a.dbf.cvdstaged"}}, "cvdfilegroup 1\nchange\trestore\n");
        Write(journal, c.journalOf(j));
        const FileGroupSettling s = FileGroupSettle(folder);
        EXPECT_EQ(s.outcome, FileGroupSettling::Discarded) << s.why.toStdString();
        EXPECT_TRUE(s.why.isEmpty()) << s.why.toStdString();
        EXPECT_FALSE(QFile::exists(folder + "a.dbf.cvdstaged"));
        EXPECT_FALSE(QFile::exists(journal));
        QFile old(folder + "a.dbf");
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old a");
    }
}

// A journal of an earlier change that the first staging of a new change
// settles, and cannot retire for good, is told with the new change's
// retirement (RETIREFAULT), so that its writer logs it: never dropped.
TEST_F(PlantedJournalTest, AnEarlierJournalTheNextChangeCannotRetireIsToldWithIt)
{
    const QString journal = folder + FileGroupJournalName(), b = folder + "b.dbf";
    ASSERT_NO_FATAL_FAILURE(LeaveAMarkedJournal());
    QByteArray bytes;
    ASSERT_EQ(RetiredJournalOf(journal, &bytes), RetiredJournal::Marked);
    FILEGROUP next;
    QString why;
    {
        // While the new change settles the old journal, the share lets it
        // be emptied but neither removed nor the emptying flushed.
        const iofaults::UnremovableFiles unremovable(".cvdgroup", false);
        const iofaults::FailingFlush flush("filegroup.cvdgroup");
        ASSERT_TRUE(next.STAGEBYTES(b, "new b", &why)) << why.toStdString();
    }
    const QString earlier = journal + " could not be removed (Read-only file system), and it was emptied in the file, "
                                      "but the emptying is not proven on the disk (Input/output error)";
    EXPECT_TRUE(next.RETIREFAULT().startsWith(earlier)) << next.RETIREFAULT().toStdString();
    ASSERT_TRUE(next.COMMIT(&why)) << why.toStdString();
    EXPECT_TRUE(next.RETIREFAULT().startsWith(earlier)) << next.RETIREFAULT().toStdString();
    EXPECT_FALSE(QFile::exists(journal));
    QFile newB(b);
    ASSERT_TRUE(newB.open(QIODevice::ReadOnly));
    EXPECT_EQ(newB.readAll(), "new b");
}
