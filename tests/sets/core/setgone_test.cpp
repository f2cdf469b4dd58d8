// The save of a set that is no longer in bsets.dbf under its name (renamed
// or deleted at another workstation): the message advises only what works
// for that set.
#include "fixture.h"

#include <QDir>

#include <functional>

using SetGone = SetsTest;

// "Copy to new set" copies only a set whose every box has a text or a
// picture (otherwise: "Can not copy incomplete set"): a set with a blank box,
// as every set made by Add New has, is first told to fill it.
TEST_F(SetGone, TheAdviceForASetRenamedElsewhereIsOnlyWhatWorksForThatSet)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS full = GETSET("Numbers").COLUMNS;
    ASSERT_TRUE(_ISCOMPLETE(full));
    const QString gone = "Set not saved|The set \"Renamed\" is no longer in bsets.dbf under that name: it was "
                         "renamed or deleted at another workstation. Nothing was written; the changes are still in "
                         "the set window. To keep them as a new set, ";
    const QString copy = "right click on the set window and select 'Copy to new set'.";
    const auto fillFirst = [&](const char* box) {
        return gone + "first give every box a text or a picture ('Copy to new set' copies only a set whose every "
                      "box has one; " + box + " has none), then " + copy;
    };
    struct Case {
        const char* what;
        std::function<void(SETCOLUMNS&)> change;
        QString told;
    } cases[] = {
        {"every box with a text", [](SETCOLUMNS&) {}, gone + copy},
        {"a picture of the picture folder for a text", [this](SETCOLUMNS& c) {
             QDir().mkpath(root + "assets");
             Touch("assets/lion.bmp", "BM");
             BoxAt(c, 20) = SETBOX{QString(72, ' '), QString(), FullBoxImageSpec(), "lion.bmp"};
         }, gone + copy},
        {"a blank item", [](SETCOLUMNS& c) { BoxAt(c, 35) = SETBOX{}; }, fillFirst("box N32")},
        {"a blank header before it", [](SETCOLUMNS& c) {
             BoxAt(c, 35) = SETBOX{};
             BoxAt(c, 17).TEXT = QString();
         }, fillFirst("the header I")},
        {"a picture missing from the picture folder", [](SETCOLUMNS& c) {
             BoxAt(c, 80) = SETBOX{QString(72, ' '), QString(), FullBoxImageSpec(), "gone.bmp"};
         }, fillFirst("box O75")},
        {"every item blank, as Add New makes a set", [](SETCOLUMNS& c) {
             for (int k = 1; k <= SETBOXCOUNT; ++k)
                 if ((k - 1) % COLUMNBOXES != 0)
                     BoxAt(c, k) = SETBOX{TextOnlyItemSpec(), QString(), QString(72, ' '), QString()};
         }, fillFirst("box B1")},
    };
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SETCOLUMNS cols = full;
        c.change(cols);
        warnings.clear();
        EXPECT_FALSE(SaveSetAsItStands("Renamed", cols));
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].toStdString(), c.told.toStdString());
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("bsets.dbt"), dbt);
    }
}
