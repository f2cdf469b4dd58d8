// Small design tables in a temporary data folder, made with the engine's CREATE
// and holding the record layouts as the rest of the program relies on them.
#pragma once

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/sys.h"
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

// The structures, written out independently of the table classes' own lists.
inline DBSTRUCTURE FormatsStructure()
{
    // FOID is 4 characters wide, so ids such as "BI10" fill it whole. The numeric sizes here have
    // length 6 with 3 decimals.
    DBSTRUCTURE s = {
        {"FOID", 'C', 4, 0}, {"FODE", 'C', 40, 0}, {"FORI", 'C', 1, 0}, {"FSID", 'C', 1, 0},
        {"FHIG", 'N', 6, 3}, {"FWID", 'N', 6, 3}, {"SUBH", 'N', 6, 3}, {"SUBW", 'N', 6, 3},
        {"NSUB", 'N', 2, 0}, {"SCAL", 'N', 5, 2}, {"XDEV", 'N', 4, 0}, {"YDEV", 'N', 4, 0},
        {"SDEV", 'N', 4, 0},
    };
    // Adds X1UP and Y1UP through X10UP and Y10UP in pairs, so the structure has 13 + 20 + 2 = 35
    // fields.
    for (int i = 1; i <= 10; ++i) {
        s.append({QString("X%1UP").arg(i), 'N', 6, 3});
        s.append({QString("Y%1UP").arg(i), 'N', 6, 3});
    }
    s.append({"SHIG", 'N', 5, 0});
    s.append({"SWID", 'N', 5, 0});
    return s;
}

inline DBSTRUCTURE BsetsStructure()
{
    // SETN is 25 characters wide, the width the set lookups cut typed names to.
    DBSTRUCTURE s = {{"SETN", 'C', 25, 0}, {"SETC", 'C', 1, 0}, {"SETX", 'C', 1, 0}, {"THD", 'C', 72, 0}};
    for (int i = 1; i <= 15; ++i)
        s.append({QString("TO%1").arg(i), 'C', 72, 0});
    s.append({"IHD", 'C', 72, 0});
    for (int i = 1; i <= 15; ++i)
        s.append({QString("IM%1").arg(i), 'C', 72, 0});
    // TTH and TT1 to TT15 are memo fields, 10 bytes each in the record; the tests keep a column's
    // header in TTH. In all there are 4 + 15 + 1 + 15 + 1 + 15 + 1 + 15 + 2 = 69 fields.
    s.append({"TTH", 'M', 10, 0});
    for (int i = 1; i <= 15; ++i)
        s.append({QString("TT%1").arg(i), 'M', 10, 0});
    s.append({"ITH", 'M', 10, 0});
    for (int i = 1; i <= 15; ++i)
        s.append({QString("IT%1").arg(i), 'M', 10, 0});
    s.append({"XSIZ", 'N', 5, 0});
    s.append({"YSIZ", 'N', 5, 0});
    return s;
}

inline DBSTRUCTURE LayoutsStructure()
{
    // LODE (40) and XTRA (25) are the widths that layout names and set names are cut to. The table
    // has 3 + 42 + 42 + 5 = 92 fields.
    DBSTRUCTURE s = {{"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0}, {"XTRA", 'C', 25, 0}};
    for (int i = 1; i <= 42; ++i)
        s.append({QString("OB%1").arg(i), 'C', 80, 0});
    for (int i = 1; i <= 42; ++i)
        s.append({QString("OT%1").arg(i), 'M', 10, 0});
    s.append({"XSIZ", 'N', 5, 0});
    s.append({"YSIZ", 'N', 5, 0});
    s.append({"MSIZ", 'N', 6, 3});
    s.append({"DSTAMP", 'C', 8, 0});
    s.append({"TSTAMP", 'C', 8, 0});
    return s;
}

using Row = QList<QPair<QString, QVariant>>;

class TablesTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary data folder, no network path, shared opens, and deleted
    // records hidden.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        SetDataFolder(tmp.path());
        SetNetPath(QString());
        SETEXCLUSIVE(false);
        SETDELETED(true);
        warnings.clear();
        // Each warning is recorded as title and text joined by "|", the form the tests compare
        // against.
        SetWarningUi([this](const QString& t, const QString& x) { warnings << t + "|" + x; });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        SetWarningUi(nullptr);
        SetNetPath(QString());
        SETEXCLUSIVE(false);
    }

    // Creates a table at `path` (relative to the data folder or absolute) and
    // appends the rows; a row whose first pair is {"*DELETED*", true} is deleted.
    void create(const QString& path, const DBSTRUCTURE& s, const QList<Row>& rows = {})
    {
        // A path starting with '/' is used as it is; any other goes under the data folder, and its
        // folders are made first.
        const QString full = path.startsWith('/') ? path : root + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QString err;
        ASSERT_TRUE(DBSERVER::CREATE(full, s, &err)) << err.toStdString();
        DBSERVER t(full, false, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        for (const Row& r : rows) {
            ASSERT_TRUE(t.APPEND());
            // The deletion marker may be any pair in the row. The record is deleted only after all
            // its fields have been written.
            bool del = false;
            for (const auto& [f, v] : r) {
                if (f == "*DELETED*") {
                    del = true;
                } else {
                    ASSERT_TRUE(t.FIELDPUT(f, v)) << f.toStdString();
                }
            }
            if (del) {
                ASSERT_TRUE(t.DELETE());
            }
        }
        // The table is committed and closed before the test opens it again through a table class.
        ASSERT_TRUE(t.COMMIT());
        t.CLOSE();
    }

    QTemporaryDir tmp;
    QString root;
    QStringList warnings;
};
