// A temporary data folder with small tables, for tests of the table logic
// and the windows above it: tables made and read through the engine, an
// error handler that records and ignores.
#pragma once

#include "support/seams.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using Record = std::map<QString, QVariant>;

inline DBSTRUCTROW F(const char* name, char type, int len, int dec = 0)
{
    return {QString::fromLatin1(name), QLatin1Char(type), len, dec};
}

// Creates a table and appends the records (fields by name); deleted marks
// the records whose index is listed.
inline void MakeTable(const QString& path, const DBSTRUCTURE& s, const std::vector<Record>& recs,
                      const std::vector<int>& deleted = {})
{
    QString err;
    ASSERT_TRUE(DBSERVER::CREATE(path, s, &err)) << err.toStdString();
    DBSERVER t(path, false);
    ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
    for (size_t i = 0; i < recs.size(); ++i) {
        ASSERT_TRUE(t.APPEND());
        for (const auto& [k, v] : recs[i])
            ASSERT_TRUE(t.FIELDPUT(k, v)) << k.toStdString();
        if (std::find(deleted.begin(), deleted.end(), int(i)) != deleted.end())
            t.DELETE();
    }
    t.COMMIT();
    t.CLOSE();
}

// All visible records in natural order, the listed fields trimmed.
inline std::vector<std::vector<QString>> ReadTable(const QString& path, const QStringList& fields)
{
    std::vector<std::vector<QString>> out;
    DBSERVER t(path, true, true);
    if (!t.USED())
        return out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
        std::vector<QString> row;
        for (const auto& f : fields)
            row.push_back(FieldValue(t.FIELDGET(f)).toString().trimmed());
        out.push_back(row);
    }
    return out;
}

inline QStringList FieldNames(const QString& path)
{
    DBSERVER t(path, true, true);
    QStringList names;
    for (const auto& r : t.DBSTRUCT())
        names << r.NAME.toUpper();
    return names;
}

// The bytes of a file (empty when it cannot be read), and a file written
// with the bytes, its folders made first.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A temporary data folder with an error handler that records and ignores.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        SetDataFolder(dir.path() + QLatin1Char('/'));
        TESTSEAMS::SET(ErrorLogFolder()) = dir.path() + QLatin1Char('/');
        SETDELETED(true);
        TESTSEAMS::SET(ErrorUi()) = [this](const ERRORINFO& e) {
            errors.append(e.DESCRIPTION);
            return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
        };
        TESTSEAMS::SET(ErrorQuitAction()) = [this](int code) { quitCode = code; };
    }
    void TearDown() override { DBCLOSEALL(); }

    QString P(const QString& name) const { return root + QLatin1Char('/') + name; }
    // Moves the data folder to a fresh sub-folder (for table-driven cases).
    void FreshFolder(const QString& name)
    {
        root = dir.path() + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(root));
        SetDataFolder(root + QLatin1Char('/'));
    }
    bool Has(const QString& name) const { return QFile::exists(P(name)); }

    QTemporaryDir dir;
    QString root;
    QStringList errors;
    int quitCode = -1;
};
