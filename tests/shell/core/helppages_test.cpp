// Which help and quick-help pages can be shown, and the message for one that
// cannot.
#include "shell/core/helpcmds.h"

#include <gtest/gtest.h>

TEST(HelpPages, AnHtmlPageIsShownAndAnythingElseIsNamedAsNotHtml)
{
    // Odd multiplier 151 makes each run of 256 bytes hit every byte value once, NUL and control
    // bytes included; i=0 gives 7, i=1 gives 158, i=2 gives 309&0xFF=53.
    QByteArray binary(3000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 151 + 7) & 0xFF);
    const struct {
        QByteArray bytes;
        const char* fault;   // "" shown
    } cases[] = {
        {"<html><body><p>Contents</p></body></html>", ""},
        {"<!DOCTYPE html>\n<HTML><BODY>Contents</BODY></HTML>", ""},
        {"\xEF\xBB\xBF<html lang=\"en\"><head><title>Help</title></head></html>", ""},
        {"<h1>Only a heading</h1>", ""},
        {"", "the file is empty"},
        {binary, "not HTML (it holds binary data)"},
        {QByteArray("<html>") + QByteArray(1, '\0') + "junk", "binary data"},
        {"Just some words, no mark-up at all.", "not HTML (no HTML element in it)"},
        {"{\\rtf1\\ansi Rich text}", "not HTML"},
    };
    for (const auto& c : cases) {
        // An acceptable page yields an empty string; a refused one is only checked for containing
        // the expected fragment, so the full wording may change.
        const QString fault = HelpPageFault(c.bytes);
        if (*c.fault == 0)
            EXPECT_TRUE(fault.isEmpty()) << c.bytes.left(40).toStdString() << ": " << fault.toStdString();
        else
            EXPECT_TRUE(fault.contains(QLatin1String(c.fault))) << c.bytes.left(40).toStdString() << ": " << fault.toStdString();
    }
}

TEST(HelpPages, AQuickHelpPageOfBinaryDataIsRefusedTextIsNot)
{
    // Same kind of fill as the HTML test: 73 is odd, so every byte value appears; i=0 gives 11.
    QByteArray binary(2000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 73 + 11) & 0xFF);
    // Mostly text, with 20 bytes of \x02 (one in every 20), which must still be refused as binary.
    QByteArray controls(400, 'a');
    for (int i = 0; i < controls.size(); i += 20)
        controls[i] = '\x02';
    const struct {
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"{\\rtf1\\ansi Page\\par}", false},
        {"  \r\n{\\rtf1 Page", false},         // the reader judges what is cut short
        {"Plain text page", false},            // shown as plain text
        {"", false},                           // an empty page
        {"Caf\xE9 d\xE9j\xE0 vu\r\n", false},  // Windows-1252 text
        {binary, true},
        {controls, true},
    };
    // A page counts as refused exactly when the fault text is non-empty.
    for (const auto& c : cases)
        EXPECT_EQ(!QuickHelpPageFault(c.bytes).isEmpty(), c.refused) << c.bytes.left(30).toStdString();
    // The refusal of binary data has to say so in its text, not just be non-empty.
    EXPECT_TRUE(QuickHelpPageFault(binary).contains("binary data"));
}

TEST(HelpPages, TheMessageNamesThePageAndWhatIsWrong)
{
    // The kind and path are joined as given, the fault follows a colon, and a full stop is
    // appended.
    EXPECT_EQ(PageFaultMessage("quick-help page", "qhfiles\\bingo_caller.rtf", "the file is missing"),
              "The quick-help page qhfiles\\bingo_caller.rtf cannot be shown: the file is missing.");
}
