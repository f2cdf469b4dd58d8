// A unit's journal, a pointer or a roll-back note that is not what the
// engine writes: a FIFO (whose blocking open would wait for a writer for
// ever, while the opener holds the unit's journal lock) or a file larger
// than any journal (a sparse file past 1 GiB). The opening neither hangs nor
// concludes anything: its settling is refused, the file kept, the table
// kept from every reader and writer, and the refusal told once with its
// true cause.
#include "fixture.h"

#include "platform/dbf/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbftest;

namespace plantedtest {

namespace journal = cvd::dbfcore::journal;

enum class Shape { Fifo, Huge };

// The file planted in place of whatever stood under the name.
bool plant(const QString& file, Shape shape)
{
    const QByteArray name = QFile::encodeName(file);
    ::unlink(name.constData());
    if (shape == Shape::Fifo)
        return ::mkfifo(name.constData(), 0644) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::ftruncate(fd, (off_t(1) << 30) + 1) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool stillPlanted(const QString& file, Shape shape)
{
    struct stat st;
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    return shape == Shape::Fifo ? S_ISFIFO(st.st_mode) : S_ISREG(st.st_mode) && st.st_size == (off_t(1) << 30) + 1;
}

} // namespace plantedtest

class DbfPlantedUnitFiles : public DbfTest {};

TEST_F(DbfPlantedUnitFiles, AFifoOrAHugeJournalPointerOrNoteIsRefusedKeptAndToldWithoutHanging)
{
    QTemporaryDir network;
    ASSERT_TRUE(network.isValid());
    const QString table = path(S("first.dbf")), layouts = network.filePath(S("layout.dbf"));
    struct CASE {
        const char* FILE;   // "journal", "pointer" or "note"
        plantedtest::Shape SHAPE;
    };
    using plantedtest::Shape;
    const CASE cases[] = {{"journal", Shape::Fifo}, {"journal", Shape::Huge}, {"pointer", Shape::Fifo},
                          {"pointer", Shape::Huge}, {"note", Shape::Fifo},    {"note", Shape::Huge}};
    for (const CASE& c : cases) {
        const bool fifo = c.SHAPE == Shape::Fifo;
        SCOPED_TRACE(std::string(fifo ? "a FIFO" : "a file past 1 GiB") + " as the " + c.FILE);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::System))
            ASSERT_TRUE(QFile::remove(path(f)));
        for (const QString& f : QDir(network.path()).entryList(QDir::Files | QDir::System))
            ASSERT_TRUE(QFile::remove(network.filePath(f)));
        makeNameTable(table, {S("a1"), S("a2")});
        makeNameTable(layouts, {S("l1")});
        QString planted;
        if (std::string(c.FILE) == "journal") {
            planted = table + S(".cvdunit");
        } else if (std::string(c.FILE) == "pointer") {
            planted = table + S(".cvdunitref");
        } else {
            // A unit over both folders killed with its data written; the
            // layouts' opener rolls its folder back and leaves the note.
            const pid_t pid = startChild([&]() {
                killAt("unit:data-synced");
                DBSERVER a(table, true), l(layouts, true);
                DBUNIT unit;
                if (!unit.BEGIN({{&a, {1}}, {&l, {1}}}, &l))
                    return 1;
                if (!a.PUTRECORDS({{1, {{S("NAME"), S("u1")}}}}) || !l.PUTRECORDS({{1, {{S("NAME"), S("u-l")}}}}))
                    return 2;
                return unit.COMMIT() ? 0 : 3;
            });
            ASSERT_EQ(waitChild(pid), 128 + SIGKILL);
            const std::optional<plantedtest::journal::Unit> u = plantedtest::journal::parseUnit(readBytes(table + S(".cvdunit")), nullptr);
            ASSERT_TRUE(u);
            EXPECT_TRUE(DBSERVER(layouts, true, true).USED());
            planted = network.filePath(plantedtest::journal::rolledBackName(u->id, 1));
            ASSERT_TRUE(QFileInfo(planted).isFile());
        }
        ASSERT_TRUE(plantedtest::plant(planted, c.SHAPE)) << planted.toStdString();
        const QByteArray before = readBytes(table);
        // The opening, in a process of its own that may not outlive 10 s:
        // refused (the table may hold the change it cannot settle, and no
        // reader reads it), a write refused, one refusal told, naming the
        // file and what it is.
        const pid_t pid = startChild([&]() {
            ::alarm(10);
            errors().clear();
            DBSERVER t(table, true);
            if (t.USED() || !t.STATUS().contains(planted))
                return 1;
            if (t.PUTRECORDS({{2, {{S("NAME"), S("refused")}}}}))
                return 2;
            t.CLOSE();
            if (errors().size() != 1)
                return 3;
            const QString text = errors().at(0).DESCRIPTION;
            const QString cause = fifo ? S("it is not a plain file") : S("it is 1073741825 bytes long");
            if (!text.contains(planted) || !text.contains(cause)) {
                std::fprintf(stderr, "told: %s\n", qPrintable(text));
                return 4;
            }
            return 0;
        });
        const int code = waitChild(pid);
        EXPECT_NE(code, 128 + SIGALRM) << "the opening hangs";
        EXPECT_EQ(code, 0) << "1: opened, or refused without naming the file, 2: written behind the refusal, 3: not "
                              "told once, 4: told untruly";
        EXPECT_TRUE(plantedtest::stillPlanted(planted, c.SHAPE)) << "the planted file was not kept";
        EXPECT_EQ(readBytes(table), before);
        ::unlink(QFile::encodeName(planted).constData());
    }
}
