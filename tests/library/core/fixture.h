// A temporary data folder with an "assets\" folder to fill, for the picture
// folder's rules.
#pragma once

#include "library/core/pictures.h"
#include "support/datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class PicturesTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        root += QLatin1Char('/');
    }
    QByteArray Bytes(const QString& rel) const { return FileBytes(root + rel); }
    void Touch(const QString& rel, const QByteArray& bytes = "x") { WriteFile(root + rel, bytes); }
};
