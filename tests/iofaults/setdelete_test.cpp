// A set's delete is done once its delete marks are on the disk; the pack
// that follows meets a folder that cannot be flushed (EIO): before its
// commit point (the flush of its journal's folder: the pack is refused, the
// records stay marked deleted) or after its last rename (the packed table
// is in place but not proven); or a rename of its table that fails once the
// new memo file is in place (the pack is not finished, and the next opening
// of bsets.dbf finishes it: the records leave the file). Each is told once,
// in the delete's own warning ("Set deleted"), never also as the engine's
// error box, whose answer could end the program.
#include "iofaults/loop.h"
#include "support/fieldvalue.h"

namespace iofaultloop {
namespace {

class SetDeletePack : public IoFaultLoop {
protected:
    static bool PathEnds(const std::string& s, const std::string& end)
    {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
    // The records of "Animals" the file holds, marked deleted or not.
    static int AnimalsRecordsInTheFile()
    {
        const bool hidden = SETDELETED();
        SETDELETED(false);
        int left = 0;
        {
            BSETS b(std::nullopt, true, true);
            for (b.GOTOP(); b.USED() && !b.ISEOF(); b.SKIP(1))
                left += FieldValue(b.FIELDGET(QStringLiteral("SETN"))).toString().trimmed() == QStringLiteral("Animals") ? 1 : 0;
            b.CLOSE();
        }
        SETDELETED(hidden);
        return left;
    }
    // The set "Animals" deleted, with what its delete told.
    static TOLD DeleteAnimals()
    {
        TOLD t;
        QString why;
        t.DONE = DELETESET(QStringLiteral("Animals"), &why) >= 0;
        t.ANSWER = t.DONE ? (why.isEmpty() ? QString() : DeletePackMessage(why).TEXT) : DeleteFailureMessage(why).TEXT;
        return t;
    }
};

TEST_F(SetDeletePack, APackThatFailsIsToldOnceAsAWarningOfTheDelete)
{
    const auto remove = DeleteAnimals;
    Use(QStringLiteral("counted"), templateFiles);
    const std::string dirPath = QFile::encodeName(QDir(folder).canonicalPath()).toStdString();
    const FAULTED clean = Faulted(remove, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE && clean.TOLD_.ANSWER.isEmpty()) << clean.TOLD_.text().toStdString();
    // The pack's journal written, and the table renamed into place: the
    // flush of the folder that follows each.
    auto flushAfter = [&](const char* kind, const char* file) {
        size_t at = 0;
        for (size_t i = 0; i < clean.CALLS.size(); ++i)
            if (clean.CALLS[i].KIND == kind && PathEnds(clean.CALLS[i].PATH, file))
                at = i + 1;
        for (size_t i = at; at > 0 && i < clean.CALLS.size(); ++i)
            if (clean.CALLS[i].KIND == "flush" && clean.CALLS[i].PATH == dirPath)
                return int(i) + 1;
        return 0;
    };
    // The rename of the new table into place (after the memo file's).
    auto tableRename = [&]() {
        for (size_t i = 0; i < clean.CALLS.size(); ++i)
            if (clean.CALLS[i].KIND == "rename" && PathEnds(clean.CALLS[i].PATH, "/bsets.dbf")
                && clean.CALLS[i].PATH.find("/bsets.dbf.cvdnew -> ") != std::string::npos)
                return int(i) + 1;
        return 0;
    };
    const struct {
        const char* WHAT;
        int CALL;
        const char* KIND;   // the kind of the call failed
        const char* TOLD;   // what the warning says of the pack
        const char* UNTRUE; // what it must not say ("" none)
        int ANIMALSLEFT;    // Animals' records in bsets.dbf, marked deleted, once it is opened again
    } cases[] = {
        {"the journal's folder", flushAfter("write", "/bsets.dbf.cvdjournal"), "flush",
         "could not be packed: its records stay in the file, marked deleted", "", 5},
        {"the folder after the table's rename", flushAfter("rename", "/bsets.dbf"), "flush", "not proven", "", 0},
        {"the table's rename", tableRename(), "rename",
         "the pack of bsets.dbf was not finished here: the next opening of bsets.dbf finishes it", "stay in the file",
         0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WHAT);
        ASSERT_GT(c.CALL, 0);
        Use(QStringLiteral("case%1").arg(++n), templateFiles);
        const HOW how = ByWhatItIs(clean, c.CALL);
        const FAULTED run = Faulted(remove, 0, MODE::ONCE, how);
        ASSERT_EQ(how.WHICH.rfind(c.KIND, 0), 0u) << how.WHICH;
        ASSERT_EQ(FailedCallText(run), how.WHICH) << how.WHICH << " #" << how.NTH;
        EXPECT_TRUE(run.TOLD_.DONE) << run.TOLD_.text().toStdString();
        // Told once, in the delete's warning, with the file and the cause.
        const QString told = run.TOLD_.ANSWER;
        EXPECT_TRUE(told.contains(QLatin1String(c.TOLD)) && told.contains(QLatin1String("bsets.dbf"))
                    && told.contains(QLatin1String("Input/output error")))
            << told.toStdString();
        EXPECT_EQ(told.count(QLatin1String("Input/output error")), 1) << told.toStdString();
        if (*c.UNTRUE) {
            EXPECT_FALSE(told.contains(QLatin1String(c.UNTRUE))) << told.toStdString();
        }
        for (const QString& shown : run.TOLD_.SHOWN)
            EXPECT_FALSE(shown.startsWith(QLatin1String("error:")) || shown.startsWith(QLatin1String("warning:")))
                << shown.toStdString();
        // The delete is done: the set is gone for every reader.
        EXPECT_EQ(GETSET(QStringLiteral("Animals")).FOUND, 0);
        EXPECT_EQ(GETSET(QStringLiteral("Numbers (default)")).COLUMNS, numbers);
        const int left = AnimalsRecordsInTheFile();
        EXPECT_EQ(left, c.ANIMALSLEFT);
        EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
        DBCLOSEALL();
    }
}

// The pack's new files are in place, and the memo file cannot be opened
// again after it, for good (EIO, EACCES, EMFILE): the warning says what the
// next opening of bsets.dbf shows - the set's records out of the file -,
// never that they stay in it, marked deleted.
TEST_F(SetDeletePack, AMemoThatCannotBeOpenedAgainAfterThePackIsToldAsThePackDone)
{
    const auto remove = DeleteAnimals;
    Use(QStringLiteral("counted"), templateFiles);
    const FAULTED clean = Faulted(remove, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE && clean.TOLD_.ANSWER.isEmpty()) << clean.TOLD_.text().toStdString();
    // The first open of the memo file after the new table's rename.
    int reopen = 0;
    for (size_t i = 0, renamed = 0; i < clean.CALLS.size() && !reopen; ++i) {
        const iofaults::CALL& c = clean.CALLS[i];
        if (c.KIND == "rename" && PathEnds(c.PATH, "/bsets.dbf") && c.PATH.find("/bsets.dbf.cvdnew -> ") != std::string::npos)
            renamed = i + 1;
        else if (renamed && c.KIND == "open" && PathEnds(c.PATH, "/bsets.dbt"))
            reopen = int(i) + 1;
    }
    ASSERT_GT(reopen, 0);
    int n = 0;
    for (const int error : {EIO, EACCES, EMFILE}) {
        SCOPED_TRACE(std::strerror(error));
        Use(QStringLiteral("case%1").arg(++n), templateFiles);
        HOW how = ByWhatItIs(clean, reopen);
        how.ERROR = error;
        const FAULTED run = Faulted(remove, 0, MODE::FORGOOD, how);
        ASSERT_EQ(FailedCallText(run), how.WHICH) << how.WHICH << " #" << how.NTH;
        EXPECT_TRUE(run.TOLD_.DONE) << run.TOLD_.text().toStdString();
        const QString told = run.TOLD_.ANSWER;
        EXPECT_FALSE(told.contains(QLatin1String("stay in the file"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("bsets.dbt")) && told.contains(QString::fromLocal8Bit(std::strerror(error))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("out of the file"))) << told.toStdString();
        for (const QString& shown : run.TOLD_.SHOWN)
            EXPECT_FALSE(shown.startsWith(QLatin1String("error:")) || shown.startsWith(QLatin1String("warning:")))
                << shown.toStdString();
        // The next opening: the set's records are out of the file.
        const int left = AnimalsRecordsInTheFile();
        EXPECT_EQ(left, 0);
        EXPECT_EQ(GETSET(QStringLiteral("Numbers (default)")).COLUMNS, numbers);
        EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
        DBCLOSEALL();
    }
}

} // namespace
} // namespace iofaultloop
