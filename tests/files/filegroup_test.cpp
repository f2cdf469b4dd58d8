// A group change's journal planted by hand: only one that names plain files
// of its own folder, by the file numbers they show, is followed; any other
// is refused and kept, and nothing of the folder or outside it moves.
#include "platform/files/files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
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
    // The journal's bytes, as a group writes them, with a right sum.
    QByteArray Journal(const QList<PlantedEntry>& entries) const
    {
        QByteArray out = "cvdfilegroup 1\n";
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
