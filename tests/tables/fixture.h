// Small design tables in a temporary data folder, made with the engine's CREATE
// and holding the record layouts as the rest of the program relies on them.
#pragma once

#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/sys.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using Row = QList<QPair<QString, QVariant>>;

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        SetDataFolder(tmp.path());
        SetNetPath(QString());
        SETEXCLUSIVE(false);
        SETDELETED(true);
        warnings.clear();
        TESTSEAMS::SET(WarningUi()) = [this](const QString& t, const QString& x) { warnings << t + "|" + x; };
    }
    void TearDown() override
    {
        SetNetPath(QString());
        SETEXCLUSIVE(false);
    }

    // Creates a table at `path` (relative to the data folder or absolute) and
    // appends the rows; a row whose first pair is {"*DELETED*", true} is deleted.
    void create(const QString& path, const DBSTRUCTURE& s, const QList<Row>& rows = {})
    {
        const QString full = path.startsWith('/') ? path : root + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QString err;
        ASSERT_TRUE(DBSERVER::CREATE(full, s, &err)) << err.toStdString();
        DBSERVER t(full, false, false);
        ASSERT_TRUE(t.STATUS().isEmpty()) << t.STATUS().toStdString();
        for (const Row& r : rows) {
            ASSERT_TRUE(t.APPEND());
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
        ASSERT_TRUE(t.COMMIT());
        t.CLOSE();
    }

    QTemporaryDir tmp;
    QString root;
    QStringList warnings;
};
