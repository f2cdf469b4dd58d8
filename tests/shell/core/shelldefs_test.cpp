/*
 * Tests the helpers behind the shell's toolbars and boxes: the font size and face box texts, the
 * alignment commands, the two toolbar strips and their registered commands, the font size list,
 * the mapping from format families to selection commands and codes, and the main window's opening
 * size.
 */
#include "shell/core/shelldefs.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellDefs, SizeBoxTextFitsTwoColumns)
{
    // Only values from -9 to 99 fit two columns; 100 and -10 show as **.
    const struct { int pts; const char* text; } cases[] = {
        {12, "12"}, {8, "8"}, {0, "0"}, {99, "99"}, {100, "**"}, {-9, "-9"}, {-10, "**"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeBoxText(c.pts), QString::fromLatin1(c.text)) << c.pts;
}

TEST(ShellDefs, FaceBoxTextIsTrimmedAndPaddedTo40)
{
    // The face is trimmed to Arial, five characters, then padded with 35 blanks to reach 40.
    EXPECT_EQ(FaceBoxText(QStringLiteral("  Arial ")), QStringLiteral("Arial") + QString(35, QLatin1Char(' ')));
    EXPECT_EQ(FaceBoxText(QString()), QString(40, QLatin1Char(' ')));
}

TEST(ShellDefs, AlignmentButtonOfEachCode)
{
    EXPECT_EQ(AlignmentCommand(1), cmd::TEXTLEFT);
    EXPECT_EQ(AlignmentCommand(2), cmd::TEXTRIGHT);
    EXPECT_EQ(AlignmentCommand(3), cmd::TEXTCENTER);
    EXPECT_EQ(AlignmentCommand(4), cmd::TEXTJUSTIFY);
    // Codes outside 1 to 4 give 0, meaning no command.
    EXPECT_EQ(AlignmentCommand(0), 0);
    EXPECT_EQ(AlignmentCommand(5), 0);
}

TEST(ShellDefs, StripsHoldTheirButtonsAndSeparators)
{
    auto count = [](const QList<TOOLITEMDEF>& items, bool separators) {
        int n = 0;
        for (const auto& i : items)
            n += (i.BUTTON == 0) == separators;
        return n;
    };
    EXPECT_EQ(count(MainStripItems(), true), 3);
    EXPECT_EQ(count(MainStripItems(), false), 7);
    EXPECT_EQ(count(SecondStripItems(), true), 2);
    EXPECT_EQ(count(SecondStripItems(), false), 9);
    // Every button's command is registered on the menu; 13109 and 13110 have no button.
    QList<int> registered;
    for (const auto& c : RegisteredToolbarCommands())
        registered << c.NUMBER;
    // The strips hold 7 + 9 = 16 buttons, against 18 registered commands.
    EXPECT_EQ(registered.size(), 18);
    for (const auto* strip : {&MainStripItems(), &SecondStripItems()})
        for (const auto& i : *strip) {
            if (i.BUTTON) {
                EXPECT_TRUE(registered.contains(i.COMMAND)) << i.COMMAND;
            }
        }
    // Neither FORMSET nor SELECTFONT may be the command of any strip item, separators included.
    for (const auto* strip : {&MainStripItems(), &SecondStripItems()})
        for (const auto& i : *strip)
            EXPECT_TRUE(i.COMMAND != cmd::FORMSET && i.COMMAND != cmd::SELECTFONT);
}

TEST(ShellDefs, SizeListHasTheTwentySixSizes)
{
    const QStringList& s = FontSizeTexts();
    ASSERT_EQ(s.size(), 26);
    EXPECT_EQ(s.first(), QStringLiteral("5"));
    EXPECT_EQ(s.last(), QStringLiteral("72"));
    // The list holds 26 sizes from 5 to 72, with gaps such as 19, 21 and 44.
    for (const char* missing : {"19", "21", "23", "44", "50", "64"})
        EXPECT_FALSE(s.contains(QString::fromLatin1(missing))) << missing;
}

TEST(ShellDefs, FormatFamiliesMapToTheirSelectionCommands)
{
    const struct { const char* foid; const char* command; const char* code; } cases[] = {
        {"BI10", "OPENBINGO1", "BI100"},      {"BI2x", "OPENBINGO2", "BI200"},
        {"BI30", "OPENBINGO3", "BI300"},      {"BI40", "OPENBINGOPOPOUT", "BI400"},
        {"BI55", "OPENBINGOCUSTOM", "BI500"}, {"BI60", "", ""},
        {"XX10", "", ""},
    };
    for (const auto& c : cases) {
        // The fourth character of BI2x does not change its mapping, while BI55 maps to the custom
        // command. An unknown family gives an empty command, and SelectionCodeOfCommand turns that
        // into an empty code.
        const QString command = SelectionCommandOfFamily(QString::fromLatin1(c.foid));
        EXPECT_EQ(command, QString::fromLatin1(c.command)) << c.foid;
        EXPECT_EQ(SelectionCodeOfCommand(command), QString::fromLatin1(c.code)) << c.foid;
    }
}

} // namespace

namespace {

TEST(ShellDefs, TheMainWindowOpensLargeEnoughForItsLargestChildWithinTheScreen)
{
    const struct {
        QSize available, child, opening;
    } cases[] = {
        // The caller's frame is wider than three quarters of a 1280 x 1024
        // screen: the main window takes its width, and keeps the desktop's
        // height where that is enough.
        {{1280, 1024}, {1000, 700}, {1000, 768}},
        {{1280, 1024}, {1000, 800}, {1000, 800}},
        // A small child leaves the desktop's size.
        {{1920, 1080}, {1000, 700}, {1440, 810}},
        {{1280, 1024}, {}, {960, 768}},
        // Never beyond the available area.
        {{1024, 700}, {1100, 750}, {1024, 700}},
        {{640, 480}, {}, {640, 480}},
    };
    // On 1280 x 1024, three quarters is 960 x 768. A 1000 x 700 child widens this to 1000 and
    // keeps 768, and an 800-high child raises it to 800. On a 640 x 480 area the whole area is
    // expected.
    for (const auto& c : cases)
        EXPECT_EQ(MainWindowOpeningSize(c.available, c.child), c.opening)
            << c.available.width() << "x" << c.available.height();
}

} // namespace
