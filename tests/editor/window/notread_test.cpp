// A layout window whose sheet format or layout record cannot be read (the
// table's open or its opening lock fails) does not open: never an empty
// layout, nor a format "not in formats.dbf". The cause is told once with the
// file, and the tables keep their bytes.
#include "fixture.h"

#include "support/iofaults.h"
#include "support/objectspec.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace {

constexpr off_t kOpenLock = 3000000000LL;   // the byte of a table's opening lock

struct NOTREADCASE {
    const char* NAME;
    const char* FILE;
    std::function<std::shared_ptr<void>(const char* file)> FAULT;
};

const NOTREADCASE kNotReadCases[] = {
    {"formats.dbf cannot be opened", "formats.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLookup>(f, iofaults::OPEN); }},
    {"formats.dbf cannot take its opening lock", "formats.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLock>(f, kOpenLock); }},
    {"layout.dbf cannot be opened", "layout.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLookup>(f, iofaults::OPEN); }},
    {"layout.dbf cannot take its opening lock", "layout.dbf",
     [](const char* f) { return std::make_shared<iofaults::FailingLock>(f, kOpenLock); }},
};

} // namespace

TEST_F(BingoTest, ALayoutWhoseFormatOrRecordCannotBeReadOpensNoWindowAndTellsTheCause)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    const QByteArray layoutBytes = FileBytes(P("layout.dbf"));
    const QByteArray memoBytes = FileBytes(P("layout.dbt"));
    const QByteArray formatBytes = FileBytes(P("formats.dbf"));
    Choose(1, "BI50", "Friday");
    for (const NOTREADCASE& c : kNotReadCases) {
        SCOPED_TRACE(c.NAME);
        errors.clear();
        GuiTest::ClearBoxes();
        BINGO* w = nullptr;
        {
            const std::shared_ptr<void> fault = c.FAULT(c.FILE);
            w = Open("OPENBINGOCUSTOM");
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(w, nullptr) << "a window opened on a layout that was not read";
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
        QStringList told = errors;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            told << b.TITLE + QLatin1Char('|') + b.TEXT;
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(QString::fromLatin1(c.FILE))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("Input/output error"))) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains(QStringLiteral("not found"))) << told[0].toStdString();
        EXPECT_EQ(FileBytes(P("layout.dbf")), layoutBytes);
        EXPECT_EQ(FileBytes(P("layout.dbt")), memoBytes);
        EXPECT_EQ(FileBytes(P("formats.dbf")), formatBytes);
    }
    // With the tables readable again the layout opens as stored.
    errors.clear();
    GuiTest::ClearBoxes();
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->CONTROLOF(1), nullptr);
}
