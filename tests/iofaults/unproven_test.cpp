// A change whose last rename put its file in place, and whose folder then
// could not be flushed to the disk: the change stands (the folder shows it),
// is told as in place but not proven, and leaves no journal behind. And an
// opening that cannot take a table's lock beside a replacement's journal:
// the lock that failed is no answer (not "another user holds it"), so the
// opening is refused and told, and the next sound opening finishes it.
#include "iofaults/loop.h"

#include "library/core/pictures.h"
#include "printing/core/boardqueue.h"
#include "printing/core/fixture.h"

namespace iofaultloop {
namespace {

class Unproven : public IoFaultLoop {
protected:
    // The number of the first call after `from` (0: the first call) that
    // `which` picks, or 0.
    static int CallAfter(const std::vector<iofaults::CALL>& calls, int from,
                         const std::function<bool(const iofaults::CALL&)>& which)
    {
        for (size_t i = size_t(from); i < calls.size(); ++i)
            if (which(calls[i]))
                return int(i) + 1;
        return 0;
    }
    static bool EndsWith(const std::string& s, const std::string& end)
    {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
    static QString ToldText(const TOLD& t) { return t.ANSWER + QLatin1Char('\n') + t.SHOWN.join(QLatin1Char('\n')); }
};

TEST_F(Unproven, AChangeWhoseFolderCannotBeFlushedAfterItsRenameIsToldInPlaceButNotProven)
{
    struct CASE {
        const char* WHAT;
        const char* TARGET;   // the file the last rename puts in place (in FOLDER)
        const char* FOLDER;   // "" for the data folder
        std::function<void(const QString& folder)> PREPARE;
        std::function<TOLD(const QString& folder)> RUN;
    };
    auto copyTo = [](const char* from, const char* to) {
        return [from, to](const QString& folder) {
            TOLD t;
            DBSERVER table(folder + QString::fromLatin1(from), true, true);
            t.DONE = table.COPYTO(folder + QString::fromLatin1(to));
            table.CLOSE();
            return t;
        };
    };
    auto move = [](const char* from, const char* to) {
        return [from, to](const QString& folder) {
            TOLD t;
            t.DONE = DbMoveTable(folder + QString::fromLatin1(from), folder + QString::fromLatin1(to), &t.ANSWER);
            return t;
        };
    };
    auto formats = [](const QString& folder, const char* name, const char* foid) {
        MakeTable(folder + QString::fromLatin1(name), FormatsStructure(), {{{"FOID", foid}}, {{"FOID", "BI12"}}});
    };
    const CASE cases[] = {
        {"a replacement without memo file (a copy over a table)", "fcopy.dbf", "",
         [formats](const QString& f) {
             formats(f, "formats.dbf", "BI11");
             formats(f, "fcopy.dbf", "OLD1");
         },
         copyTo("formats.dbf", "fcopy.dbf")},
        {"a replacement with its memo file (a copy over a pair)", "bcopy.dbf", "",
         [](const QString& f) {
             DBSERVER b(f + QStringLiteral("bsets.dbf"), true, true);
             ASSERT_TRUE(b.COPYTO(f + QStringLiteral("bcopy.dbf")));
             b.CLOSE();
             ASSERT_TRUE(SaveSetAsItStands(QStringLiteral("Animals"), Changed(GETSET(QStringLiteral("Animals")).COLUMNS, "new ")));
         },
         copyTo("bsets.dbf", "bcopy.dbf")},
        {"a move without memo file", "formats.dbf", "",
         [formats](const QString& f) {
             formats(f, "formats.dbf", "OLD1");
             formats(f, "_formats.dbf", "BI11");
         },
         move("_formats.dbf", "formats.dbf")},
        {"a move with its memo file", "layout.dbf", "",
         [](const QString& f) {
             MakeTable(f + QStringLiteral("_layout.dbf"), LayoutsStructure(),
                       {{{"LODE", "Delivered"}, {"FOID", "BI11"}, {"XTRA", "Animals"}, {"OB1", "delivered"}}});
         },
         move("_layout.dbf", "layout.dbf")},
        {"a picture imported", "zebra.bmp", "assets",
         [](const QString& f) {
             WriteFile(f + QStringLiteral("assets/lion.bmp"), QByteArray("BM") + QByteArray(62, 'l'));
             WriteFile(f + QStringLiteral("incoming/zebra.bmp"), QByteArray("BM") + QByteArray(62, 'z'));
         },
         [](const QString& f) {
             TOLD t;
             t.DONE = !ImportPicture(f + QStringLiteral("incoming/zebra.bmp"), &t.ANSWER).isEmpty();
             return t;
         }},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        Use(QStringLiteral("prepared%1").arg(++n), templateFiles);
        c.PREPARE(folder);
        DBCLOSEALL();
        const FILES prepared = FilesOf(folder);
        // A clean run: its calls, and the file it puts in place.
        Use(QStringLiteral("clean%1").arg(n), prepared);
        const QString cleanFolder = folder;
        const FAULTED clean = Faulted([&] { return c.RUN(cleanFolder); }, 0, MODE::ONCE);
        ASSERT_TRUE(clean.TOLD_.DONE) << ToldText(clean.TOLD_).toStdString();
        const QString target = QString::fromLatin1(c.FOLDER).isEmpty() ? QString::fromLatin1(c.TARGET)
                                                                        : QStringLiteral("%1/%2").arg(c.FOLDER, c.TARGET);
        const QByteArray done = FileBytes(cleanFolder + target);
        // The flush of the target's folder after the rename that put it in place.
        const std::string dirPath =
            QFile::encodeName(QDir(cleanFolder + QString::fromLatin1(c.FOLDER)).canonicalPath()).toStdString();
        int renamed = 0;
        for (size_t i = 0; i < clean.CALLS.size(); ++i)
            if (clean.CALLS[i].KIND == "rename" && EndsWith(clean.CALLS[i].PATH, "/" + std::string(c.TARGET)))
                renamed = int(i) + 1;
        ASSERT_GT(renamed, 0);
        const int flush = CallAfter(clean.CALLS, renamed,
                                    [&](const iofaults::CALL& call) { return call.KIND == "flush" && call.PATH == dirPath; });
        ASSERT_GT(flush, 0);
        // That flush by what it is (the n-th flush of that folder), so that
        // the faulted run fails it however many calls come before it there.
        const HOW how = ByWhatItIs(clean, flush);
        for (const MODE mode : {MODE::ONCE, MODE::FORGOOD}) {
            Use(QStringLiteral("case%1-%2").arg(n).arg(mode == MODE::ONCE ? "once" : "forgood"), prepared);
            const QString caseFolder = folder;
            const FAULTED run = Faulted([&] { return c.RUN(caseFolder); }, 0, mode, how);
            ASSERT_EQ(FailedCallText(run), how.WHICH) << how.WHICH << " #" << how.NTH;
            // In place, told so, not proven, and no journal kept for it.
            EXPECT_TRUE(run.TOLD_.DONE) << ToldText(run.TOLD_).toStdString();
            const QString told = ToldText(run.TOLD_);
            EXPECT_TRUE(told.contains(QLatin1String("not proven")) && told.contains(QString::fromLatin1(c.TARGET)))
                << told.toStdString();
            EXPECT_EQ(FileBytes(caseFolder + target), done);
            // (A disk failing for good lets no journal go: it stays for the
            // next opening, which finds both renames done and retires it.)
            if (mode == MODE::ONCE) {
                EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
            }
        }
    }
}

// A pack (a set delete) killed once its memo file went in: an opening of
// the table whose lock call fails (on the table, or on the new table
// beside it) refuses and tells; the next opening finishes the pack.
TEST_F(Unproven, AFailedLockBesideAReplacementJournalRefusesTheOpening)
{
    Use(QStringLiteral("killed"), templateFiles);
    ASSERT_TRUE(KilledAt("replace:memo-renamed", 1, [] { DELETESET(QStringLiteral("Animals")); }));
    const FILES killed = FilesOf(folder);
    auto open = [] {
        TOLD t;
        BSETS b(std::nullopt, true, false);
        t.DONE = b.USED();
        if (!t.DONE)
            t.ANSWER = b.STATUS();
        b.CLOSE();
        return t;
    };
    Use(QStringLiteral("counted"), killed);
    const FAULTED clean = Faulted(open, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE);
    for (const char* locked : {"/bsets.dbf", "/bsets.dbf.cvdnew"}) {
        SCOPED_TRACE(locked);
        const int lock = CallAfter(clean.CALLS, 0, [&](const iofaults::CALL& c) {
            return c.KIND == "lock" && EndsWith(c.PATH, locked);
        });
        ASSERT_GT(lock, 0);
        Use(QStringLiteral("case%1").arg(locked + 1), killed);
        const FAULTED run = Faulted(open, lock, MODE::ONCE);
        EXPECT_FALSE(run.TOLD_.DONE);
        EXPECT_TRUE(run.TOLD_.SHOWN.join('\n').contains(QLatin1String("cannot be locked")))
            << ToldText(run.TOLD_).toStdString();
        // The journal stays for the next opening, which finishes the pack.
        EXPECT_FALSE(HoldingJournals().isEmpty());
        EXPECT_TRUE(Faulted(open, 0, MODE::ONCE).TOLD_.DONE);
        EXPECT_EQ(GETSET(QStringLiteral("Animals")).FOUND, 0);
        EXPECT_EQ(GETSET(QStringLiteral("Numbers (default)")).COLUMNS, numbers);
        EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
        DBCLOSEALL();
    }
}

// The same pack killed once its journal was written: the opening that
// finishes it, whose folder cannot then be flushed, tells the replacement
// in place but not proven, and opens the new pair.
TEST_F(Unproven, AnOpeningThatFinishesAReplacementButCannotFlushTheFolderTellsIt)
{
    Use(QStringLiteral("killed"), templateFiles);
    ASSERT_TRUE(KilledAt("replace:journal", 1, [] { DELETESET(QStringLiteral("Animals")); }));
    const FILES killed = FilesOf(folder);
    auto open = [] {
        TOLD t;
        BSETS b(std::nullopt, true, false);
        t.DONE = b.USED();
        b.CLOSE();
        return t;
    };
    Use(QStringLiteral("counted"), killed);
    const std::string dirPath = QFile::encodeName(QDir(folder).canonicalPath()).toStdString();
    const FAULTED clean = Faulted(open, 0, MODE::ONCE);
    int renamed = 0;
    for (size_t i = 0; i < clean.CALLS.size(); ++i)
        if (clean.CALLS[i].KIND == "rename" && EndsWith(clean.CALLS[i].PATH, "/bsets.dbf"))
            renamed = int(i) + 1;
    ASSERT_GT(renamed, 0);
    const int flush = CallAfter(clean.CALLS, renamed, [&](const iofaults::CALL& c) { return c.KIND == "flush" && c.PATH == dirPath; });
    ASSERT_GT(flush, 0);
    Use(QStringLiteral("failed"), killed);
    const FAULTED run = Faulted(open, flush, MODE::ONCE);
    EXPECT_TRUE(run.TOLD_.DONE);
    EXPECT_TRUE(ToldText(run.TOLD_).contains(QLatin1String("not proven"))) << ToldText(run.TOLD_).toStdString();
    EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
    EXPECT_EQ(GETSET(QStringLiteral("Animals")).FOUND, 0);
    DBCLOSEALL();
}

// A move of a pair (the start-up's delivered layouts) killed once its memo
// file went in: the opening that finishes it, whose folder cannot then be
// flushed, tells the move in place but not proven, and opens the moved
// pair. (A move's journal names its files by file number too: each opening
// meets a folder the kill itself left, not a copy.)
TEST_F(Unproven, AnOpeningThatFinishesAMoveButCannotFlushTheFolderTellsIt)
{
    auto killedMove = [this](const QString& name) {
        Use(name, templateFiles);
        MakeTable(folder + QStringLiteral("_layout.dbf"), LayoutsStructure(),
                  {{{"LODE", "Delivered"}, {"FOID", "BI11"}, {"XTRA", "Animals"}, {"OB1", "delivered"}}});
        DBCLOSEALL();
        const QString f = folder;
        EXPECT_TRUE(KilledAt("move:memo-renamed", 1, [f] {
            QString why;
            DbMoveTable(f + QStringLiteral("_layout.dbf"), f + QStringLiteral("layout.dbf"), &why);
        }));
    };
    auto open = [] {
        TOLD t;
        LAYOUTS l(std::nullopt, true, false);
        t.DONE = l.USED();
        l.CLOSE();
        return t;
    };
    killedMove(QStringLiteral("counted"));
    const std::string dirPath = QFile::encodeName(QDir(folder).canonicalPath()).toStdString();
    const FAULTED clean = Faulted(open, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE) << ToldText(clean.TOLD_).toStdString();
    int renamed = 0;
    for (size_t i = 0; i < clean.CALLS.size(); ++i)
        if (clean.CALLS[i].KIND == "rename" && EndsWith(clean.CALLS[i].PATH, "/layout.dbf"))
            renamed = int(i) + 1;
    ASSERT_GT(renamed, 0);
    const int flush = CallAfter(clean.CALLS, renamed, [&](const iofaults::CALL& c) { return c.KIND == "flush" && c.PATH == dirPath; });
    ASSERT_GT(flush, 0);
    killedMove(QStringLiteral("failed"));
    const HOW how = ByWhatItIs(clean, flush);
    const FAULTED run = Faulted(open, 0, MODE::ONCE, how);
    ASSERT_EQ(FailedCallText(run), how.WHICH) << how.WHICH << " #" << how.NTH;
    EXPECT_TRUE(run.TOLD_.DONE);
    EXPECT_TRUE(ToldText(run.TOLD_).contains(QLatin1String("not proven"))) << ToldText(run.TOLD_).toStdString();
    EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
    EXPECT_EQ(LayoutFields(QStringLiteral("Delivered")).value(0), QStringLiteral("Animals"));
    DBCLOSEALL();
}

// The board queue closed after a deal: the dealt marks are flushed to the
// disk; a flush that fails is told, the marks not proven.
TEST_F(Unproven, ABoardQueueWhoseMarksCannotBeFlushedAtItsCloseTellsIt)
{
    std::vector<BOARD> boards;
    for (int i = 1; i <= 3; ++i)
        boards.push_back(ColumnBoard({i, i, i, i, i}));
    Use(QStringLiteral("queue"), templateFiles);
    WriteBoards(folder + QStringLiteral("boards.dbf"), boards);
    const FILES queued = FilesOf(folder);
    auto deal = [] {
        TOLD t;
        BOARDQUEUE queue;
        if (queue.OPEN(&t.ANSWER))
            t.DONE = queue.DEAL({15, 15, 15, 15, 15}, false, &t.ANSWER).has_value();
        QString closed;
        if (!queue.CLOSE(&closed))
            t.ANSWER += closed;
        return t;
    };
    Use(QStringLiteral("counted"), queued);
    const FAULTED clean = Faulted(deal, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE && clean.TOLD_.ANSWER.isEmpty()) << ToldText(clean.TOLD_).toStdString();
    const int flush = CallAfter(clean.CALLS, 0, [](const iofaults::CALL& c) {
        return c.KIND == "flush" && EndsWith(c.PATH, "/boards.dbf");
    });
    ASSERT_GT(flush, 0) << "the dealt mark is never flushed";
    Use(QStringLiteral("failed"), queued);
    const FAULTED run = Faulted(deal, flush, MODE::ONCE);
    EXPECT_TRUE(run.TOLD_.ANSWER.contains(QLatin1String("not proven"))) << ToldText(run.TOLD_).toStdString();
}

} // namespace
} // namespace iofaultloop
