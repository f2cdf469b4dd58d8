// A temporary data folder with small bsets.dbf and layout.dbf tables for the
// set library's table logic, and python3-dbf to read them back independently.
#pragma once

#include "support/seams.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/dbquiet.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "sets/core/setscore.h"
#include "support/datafolder.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using Fields = Record;

// One set's five column records; `extra` adds fields to every record,
// `col1` to the first only.
inline std::vector<Fields> SetRecords(const QString& name, const Fields& extra = {}, const Fields& col1 = {})
{
    std::vector<Fields> recs;
    for (int c = 1; c <= 5; ++c) {
        Fields f = extra;
        f["SETN"] = name;
        f["SETC"] = QString::number(c);
        f["THD"] = HeaderTextSpec();
        f["TTH"] = ColumnLetter(c);
        for (int i = 1; i <= 15; ++i) {
            f["TO" + QString::number(i)] = TextOnlyItemSpec();
            f["TT" + QString::number(i)] = QString::number(15 * (c - 1) + i);
        }
        if (c == 1)
            for (const auto& [k, v] : col1)
                f[k] = v;
        recs.push_back(f);
    }
    return recs;
}

// The set editor's save of the set `name` as it stands now: the records a
// read of it finds, the name they bear and what they hold, looked up
// without waiting for any lock another workstation holds, then SAVESET
// over them; a set found changed meanwhile is written over, as a user who
// answers Yes to the question would.
inline bool SaveSetAsItStands(const QString& name, const SETCOLUMNS& cols)
{
    QString stored = name.trimmed();
    QList<int> records;
    SETCOLUMNS now;
    {
        const DBQUIET quiet;
        BSETS t(std::nullopt, true, true);
        if (const std::optional<QString> s = ResolveSetName(t, name, NameCase::Ignored, SetAccess::Write))
            stored = *s;
        (void)LookUpSetColumnRecords(t, name, NameCase::Ignored, SetAccess::Write, records);
        for (int c = 1; c <= records.size(); ++c)
            if (records[c - 1] > 0 && t.GOTO(records[c - 1]))
                (void)GETCOL(now[size_t(c - 1)], t);
        t.CLOSE();
    }
    SETSAVE saved = SAVESET(stored, records, cols, now);
    for (int asked = 0; saved.STATE == SETSAVED::CHANGED && asked < 100; ++asked)
        saved = SAVESET(stored, saved.RECORDS, cols, saved.FOUND);
    return bool(saved);
}

class SetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        SetDataFolder(root);
        TESTSEAMS::SET(ErrorLogFolder()) = root;
        SetNetPath(QString());
        SETEXCLUSIVE(false);
        SETDELETED(true);
        TESTSEAMS::SET(ErrorUi()) = [this](const ERRORINFO& e) {
            errors.append(e.DESCRIPTION);
            return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
        };
        TESTSEAMS::SET(WarningUi()) = [this](const QString& t, const QString& x) { warnings << t + "|" + x; };
    }
    void TearDown() override
    {
        TESTSEAMS::DEFAULT(WarningUi());
        DBCLOSEALL();
    }

    void MakeTable(const QString& name, const DBSTRUCTURE& s, const std::vector<Fields>& recs,
                   const std::vector<int>& deleted = {})
    {
        ::MakeTable(root + name, s, recs, deleted);
    }
    void MakeSets(const std::vector<std::vector<Fields>>& sets)
    {
        std::vector<Fields> all;
        for (const auto& s : sets)
            all.insert(all.end(), s.begin(), s.end());
        MakeTable("bsets.dbf", BsetsStructure(), all);
    }
    void MakeLayouts(const QStringList& xtras)
    {
        std::vector<Fields> recs;
        int n = 0;
        for (const QString& x : xtras)
            recs.push_back({{"LODE", QString("Layout %1").arg(++n)}, {"FOID", "BI11"}, {"XTRA", x}});
        MakeTable("layout.dbf", LayoutsStructure(), recs);
    }
    // Visible records of a table, the listed fields as stored (not trimmed).
    std::vector<std::vector<QString>> Read(const QString& name, const QStringList& fields)
    {
        std::vector<std::vector<QString>> out;
        DBSERVER t(root + name, true, true);
        for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
            std::vector<QString> row;
            for (const auto& f : fields)
                row.push_back(FieldValue(t.FIELDGET(f)).toString());
            out.push_back(row);
        }
        return out;
    }
    QByteArray Bytes(const QString& name) { return FileBytes(root + name); }
    void Touch(const QString& rel, const QByteArray& bytes = "x") { WriteFile(root + rel, bytes); }
    static bool HavePythonDbf()
    {
        QProcess p;
        p.start("/usr/bin/python3", {"-c", "import dbf"});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Runs a python3-dbf script with the data folder as argument; its output.
    QString Python(const QString& script)
    {
        QFile f(root + "check.py");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        QProcess p;
        p.start("/usr/bin/python3", {root + "check.py", root});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;
    QString root;
    QStringList errors;
    QStringList warnings;
};
