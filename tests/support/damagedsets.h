// Header only: the two damages of the sets table that an opening must tell
// once (a header that counts more records than the file holds, a missing
// memo file), and what the GUI layer told of the table (links with
// cvd_testsupport_gui).
#pragma once

#include "support/scripted.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

struct SETSTABLEDAMAGE {
    const char* NAME;
    std::function<void(const QString& root)> DO;
};

inline const SETSTABLEDAMAGE kSetsTableDamages[] = {
    {"the header counts more records than the file holds",
     [](const QString& root) {
         QFile f(root + "bsets.dbf");
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.seek(4);
         const char count[4] = {char(200), 0, 0, 0};
         f.write(count, 4);
     }},
    {"the memo file is missing", [](const QString& root) { ASSERT_TRUE(QFile::remove(root + "bsets.dbt")); }},
};

// The boxes that told of the sets table: the central error handler's, the
// warnings and the message boxes.
inline QStringList ToldOfSetsTable(const QStringList& errors, const QStringList& warnings)
{
    QStringList told;
    for (const QString& e : errors)
        if (e.contains("bsets.db"))
            told << "error: " + e;
    for (const QString& w : warnings)
        if (w.contains("bsets.db"))
            told << "warning: " + w;
    for (const auto& b : GuiTest::Boxes())
        if (b.TEXT.contains("bsets.db"))
            told << "box: " + b.TITLE + "|" + b.TEXT;
    return told;
}
