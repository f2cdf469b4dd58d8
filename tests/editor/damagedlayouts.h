// Header only: the damages of layout.dbf that an opening of the layout
// chooser meets as it reads the table (a record cut in its middle, a header
// that counts 5,000 records, a file cut back to its header, a missing memo
// file), and the entries of the error log.
#pragma once

#include "support/datafolder.h"

#include <QByteArray>
#include <QFile>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

struct LAYOUTSTABLEDAMAGE {
    const char* NAME;
    std::function<void(const QString& root)> DO;   // root: the data folder, with its trailing slash
};

// A table's header length and record length, from its header.
inline QPair<int, int> HeaderAndRecordLength(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray b = f.read(12);
    if (b.size() < 12)
        return {0, 0};
    return {quint8(b[8]) | quint8(b[9]) << 8, quint8(b[10]) | quint8(b[11]) << 8};
}

// Each damage needs a layout.dbf holding at least one record.
inline const LAYOUTSTABLEDAMAGE kLayoutsTableDamages[] = {
    {"a record cut in its middle",
     [](const QString& root) {
         const auto [header, length] = HeaderAndRecordLength(root + "layout.dbf");
         ASSERT_GT(length, 2);
         ASSERT_TRUE(QFile::resize(root + "layout.dbf", header + length / 2));
     }},
    {"the header counts 5,000 records",
     [](const QString& root) {
         QFile f(root + "layout.dbf");
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.seek(4);
         const char count[4] = {char(5000 & 0xFF), char(5000 >> 8), 0, 0};
         f.write(count, 4);
     }},
    {"the file cut back to its header",
     [](const QString& root) {
         const auto [header, length] = HeaderAndRecordLength(root + "layout.dbf");
         ASSERT_GT(header, 32);
         ASSERT_TRUE(QFile::resize(root + "layout.dbf", header));
     }},
    {"the memo file is missing", [](const QString& root) { ASSERT_TRUE(QFile::remove(root + "layout.dbt")); }},
};

// The entries of the error log RTERROR.LOG in the folder (root with its
// trailing slash); only those that name `about`, when given.
inline int ErrorLogEntries(const QString& root, const QString& about = QString())
{
    const QString log = QString::fromUtf8(FileBytes(root + "RTERROR.LOG"));
    const QString mark = QStringLiteral(" ERROR ******");
    int count = 0;
    for (const QString& entry : log.split(mark).mid(1))
        count += about.isEmpty() || entry.contains(about) ? 1 : 0;
    return count;
}
