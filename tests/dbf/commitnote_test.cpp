// The commit note of a unit over two folders (the sets of the data folder,
// the layouts of the shared network folder, which decides): its writer puts
// it in the network folder before it retires the deciding journal, and the
// data folder's next opener takes the unit for committed by it. A note that
// cannot be written leaves the unit undone (the change is told failed, and
// rolled back whole); one whose removal fails after the commit leaves the
// change told done. A note there that is not one the writer made whole (a
// FIFO, a file larger than any note, a link, a folder, other bytes, another
// unit's note) is never taken for an absent one nor for a commit: the data
// folder's opening keeps its journal, writes nothing, and tells it once;
// once the note is sound the unit is settled as committed.
#include "fixture.h"

#include "platform/dbf/journal.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbftest;

namespace commitnotetest {

namespace journal = cvd::dbfcore::journal;

QStringList filesLike(const QString& folder, const QStringList& patterns)
{
    return QDir(folder).entryList(patterns, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QByteArray unitIdIn(const QString& journalPath)
{
    const std::optional<journal::Unit> u = journal::parseUnit(readBytes(journalPath), nullptr);
    return u ? u->id : QByteArray();
}

} // namespace commitnotetest

using namespace commitnotetest;

class DbfCommitNote : public DbfTest {
protected:
    QTemporaryDir network;
    QString sets, layouts;

    void SetUp() override
    {
        DbfTest::SetUp();
        ASSERT_TRUE(network.isValid());
        sets = path(S("bsets.dbf"));
        layouts = network.filePath(S("layout.dbf"));
        makeNameTable(sets, {S("a1"), S("a2")});
        makeNameTable(layouts, {S("l1"), S("l2")});
    }

    // The unit of these tests: a record of the sets and one of the layouts,
    // the layouts' folder the shared one. hook (if any) runs at each write
    // point of the commit, lifted lifts its faults; a commit that failed is
    // then rolled back.
    bool change(const std::function<void(const char*)>& hook = {}, const std::function<void()>& lifted = {},
                bool* rolledBack = nullptr, QString* why = nullptr)
    {
        DBSERVER s(sets, true), l(layouts, true);
        DBUNIT unit;
        if (!unit.BEGIN({{&s, {1}}, {&l, {1}}}, &l))
            return false;
        if (hook)
            DbSetTestHook(hook);
        const bool ok = s.PUTRECORDS({{1, {{S("NAME"), S("s-new")}}}}) && l.PUTRECORDS({{1, {{S("NAME"), S("l-new")}}}})
                        && unit.COMMIT();
        if (hook)
            DbSetTestHook(nullptr);
        if (lifted)
            lifted();
        if (why)
            *why = unit.LASTERROR();
        if (!ok && rolledBack)
            *rolledBack = unit.ROLLBACK();
        return ok;
    }

    QStringList journals() const
    {
        return filesLike(dir.path(), {S("*.cvdunit"), S("*.cvdunitref")})
               + filesLike(network.path(), {S("*.cvdunit"), S("*.cvdunitref")});
    }
};

// What becomes of the commit when its note cannot be written, or the
// deciding journal cannot be retired after it was, or the note cannot be
// removed once all is done.
TEST_F(DbfCommitNote, ASaveIsToldDoneOnlyWhenItsCommitNoteWasWritten)
{
    enum class Fault { NoteUnwritable, FolderUnderNote, DeciderStays, NoteUnremovable };
    struct CASE {
        Fault FAULT;
        const char* NAME;
        bool DONE;
        int NOTES_LEFT;   // commit notes (or what stands under the name) left in the network folder
    };
    const CASE cases[] = {{Fault::NoteUnwritable, "the network folder full when the note is written", false, 0},
                          {Fault::FolderUnderNote, "a folder under the note's name", false, 1},
                          {Fault::DeciderStays, "the deciding journal neither removed nor emptied", false, 0},
                          {Fault::NoteUnremovable, "the note not removable after the commit", true, 1}};
    const QByteArray s0 = readBytes(sets), l0 = readBytes(layouts);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        ASSERT_TRUE(writeBytes(sets, s0) && writeBytes(layouts, l0));
        for (const QString& f : filesLike(network.path(), {S("*.cvdcommitted"), S("*.cvdrolledback")}))
            ASSERT_TRUE(QFileInfo(network.filePath(f)).isDir() ? QDir(network.filePath(f)).removeRecursively()
                                                                : QFile::remove(network.filePath(f)));
        std::optional<iofaults::FullFolder> full;
        std::optional<iofaults::UnremovableFiles> share;
        auto noteOf = [&]() {
            return network.filePath(journal::committedName(unitIdIn(layouts + S(".cvdunit"))));
        };
        QString note;
        const auto hook = [&](const char* point) {
            const std::string p = point;
            if (p == "unit:data-synced") {
                note = noteOf();
                if (c.FAULT == Fault::NoteUnwritable)
                    full.emplace(network.path());
                if (c.FAULT == Fault::FolderUnderNote)
                    QDir().mkdir(note);
            }
            if (p == "unit:commit-noted" && c.FAULT == Fault::DeciderStays)
                share.emplace(".cvdunit", true);
            if (p == "unit:retired" && c.FAULT == Fault::NoteUnremovable) {
                QFile::remove(note);
                QDir().mkpath(note + S("/inside"));
            }
        };
        bool rolledBack = false;
        QString why;
        const bool done = change(hook, [&]() { full.reset(), share.reset(); }, &rolledBack, &why);
        EXPECT_EQ(done, c.DONE) << why.toStdString();
        if (!c.DONE) {
            EXPECT_TRUE(rolledBack);
            if (c.FAULT != Fault::DeciderStays) {
                EXPECT_TRUE(why.contains(S("note of the commit"))) << why.toStdString();
            }
        }
        EXPECT_EQ(tableNames(sets), c.DONE ? (QStringList{S("s-new"), S("a2")}) : (QStringList{S("a1"), S("a2")}));
        EXPECT_EQ(tableNames(layouts), c.DONE ? (QStringList{S("l-new"), S("l2")}) : (QStringList{S("l1"), S("l2")}));
        EXPECT_TRUE(journals().isEmpty()) << journals().join(S(" ")).toStdString();
        EXPECT_EQ(filesLike(network.path(), {S("*.cvdcommitted")}).size(), c.NOTES_LEFT);
        EXPECT_TRUE(filesLike(network.path(), {S("*.cvdrolledback")}).isEmpty());
        EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
        errors().clear();
    }
}

// The writer killed once the deciding journal was gone (its own journal
// still there), then its note replaced by what it never writes: the sets'
// opening refuses, keeps the journal and the sets as they are, and tells it
// once with the note's cause, without hanging on a FIFO; with the sound note
// back it settles the unit as committed, and the sets take writes.
TEST_F(DbfCommitNote, ACommitNoteThatCannotBeReadIsNeitherACommitNorAbsent)
{
    enum class Shape { Fifo, Huge, Link, Folder, OtherBytes, OtherUnit };
    const struct {
        Shape SHAPE;
        const char* NAME;
        const char* CAUSE;
    } cases[] = {{Shape::Fifo, "a FIFO", "it is not a plain file"},
                 {Shape::Huge, "a file of more than 1 GiB", "more than any journal, pointer or note"},
                 {Shape::Link, "a link to a sound note", "it is a symbolic link"},
                 {Shape::Folder, "a folder", "it is not a plain file"},
                 {Shape::OtherBytes, "other bytes", "it is not a note of that change"},
                 {Shape::OtherUnit, "another unit's note", "it is not a note of that change"}};
    const QByteArray s0 = readBytes(sets), l0 = readBytes(layouts);
    QTemporaryDir aside;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        ASSERT_TRUE(writeBytes(sets, s0) && writeBytes(layouts, l0));
        const pid_t pid = startChild([&]() {
            killAt("unit:committed");
            return change() ? 0 : 1;
        });
        ASSERT_EQ(waitChild(pid), 128 + SIGKILL);
        const QByteArray id = unitIdIn(sets + S(".cvdunit"));
        ASSERT_FALSE(id.isEmpty());
        const QString note = network.filePath(journal::committedName(id));
        const QByteArray sound = journal::encodeCommitted(id);
        EXPECT_EQ(readBytes(note), sound) << "the writer left no sound commit note";
        QFile::remove(note);
        const QByteArray name = QFile::encodeName(note);
        switch (c.SHAPE) {
        case Shape::Fifo:
            ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
            break;
        case Shape::Huge: {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(::pwrite(fd, sound.constData(), sound.size(), 0) == sound.size()
                        && ::ftruncate(fd, (off_t(1) << 30) + 1) == 0);
            ::close(fd);
            break;
        }
        case Shape::Link:
            ASSERT_TRUE(writeBytes(aside.filePath(S("note")), sound));
            ASSERT_TRUE(QFile::link(aside.filePath(S("note")), note));
            break;
        case Shape::Folder:
            ASSERT_TRUE(QDir().mkdir(note));
            break;
        case Shape::OtherBytes:
            ASSERT_TRUE(writeBytes(note, "not a note"));
            break;
        case Shape::OtherUnit:
            ASSERT_TRUE(writeBytes(note, journal::encodeCommitted(QByteArray(journal::kUnitIdSize, 'x'))));
            break;
        }
        errors().clear();
        const QByteArray before = readBytes(sets);
        for (int i = 0; i < 2; ++i) {
            DBSERVER t(sets, true);
            EXPECT_FALSE(t.PUTRECORDS({{2, {{S("NAME"), S("refused")}}}}));
        }
        EXPECT_EQ(readBytes(sets), before);
        EXPECT_TRUE(QFileInfo::exists(sets + S(".cvdunit")));
        EXPECT_TRUE(QFileInfo(note).isSymLink() || QFileInfo::exists(note)) << "the planted note was removed";
        ASSERT_EQ(errors().size(), 1);
        const QString told = errors().at(0).DESCRIPTION;
        EXPECT_TRUE(told.contains(S("the note of its commit ") + note) && told.contains(S(c.CAUSE))) << told.toStdString();
        // Sound again: committed.
        if (c.SHAPE == Shape::Folder)
            ASSERT_TRUE(QDir().rmdir(note));
        else
            ASSERT_TRUE(QFile::remove(note));
        ASSERT_TRUE(writeBytes(note, sound));
        errors().clear();
        {
            DBSERVER t(sets, true);
            EXPECT_TRUE(t.PUTRECORDS({{2, {{S("NAME"), S("a2 again")}}}})) << t.LASTERROR().toStdString();
        }
        EXPECT_EQ(tableNames(sets), (QStringList{S("s-new"), S("a2 again")}));
        EXPECT_TRUE(journals().isEmpty()) << journals().join(S(" ")).toStdString();
        EXPECT_TRUE(errors().isEmpty()) << errors().value(0).DESCRIPTION.toStdString();
        ASSERT_TRUE(QFile::remove(note));
    }
}
