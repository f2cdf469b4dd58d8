// The PDF file a print proposes, the file an answer of the save dialog
// names, the layout's name in its window's caption and the status bar lines
// after a print.
#include <gtest/gtest.h>

#include "printing/core/printfile.h"

#include <QDir>

// Each case pairs a title with the stem it must give. The cases show slashes, backslashes and the
// characters : * ? " < > | and tab each becoming '_', surrounding blanks and leading and trailing
// dots dropped, and the fallback name used when nothing is left.
TEST(PrintFile, AFileNameOfATitleIsNeverAPath)
{
    struct Case {
        const char* title;
        const char* stem;
    } cases[] = {
        {"Summer Fair", "Summer Fair"},
        {"  Summer Fair  ", "Summer Fair"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..\\..\\boot", "_.._boot"},
        {"a/b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"tab\there", "tab_here"},
        {"..", "Bingo cards"},
        {"   ", "Bingo cards"},
        {"", "Bingo cards"},
        {"Caf\u00e9 4UP.", "Caf\u00e9 4UP"},
    };
    for (const Case& c : cases) {
        // The second argument is the fallback, which the "..", blank and empty titles fall back
        // to.
        const QString stem = PrintFileStem(QString::fromUtf8(c.title), QStringLiteral("Bingo cards"));
        EXPECT_EQ(stem, QString::fromUtf8(c.stem)) << c.title;
        // Whatever the title, the stem can never name a folder, because no separator of either
        // platform is left in it.
        EXPECT_FALSE(stem.contains(QLatin1Char('/')) || stem.contains(QLatin1Char('\\')));
    }
    // The proposal is the folder, the title's stem and ".pdf". Here "../Fair" becomes ".._Fair",
    // and dropping the leading dots gives "_Fair".
    EXPECT_EQ(ProposedPrintFile(QStringLiteral("/home/me/Cards"), QStringLiteral("../Fair"), QStringLiteral("x")),
              QStringLiteral("/home/me/Cards/_Fair.pdf"));
}

// A blank answer names no file (empty result). ".pdf" is added only when the file name has no
// extension of its own: ".PDF" and ".ps" are kept, and a dot in a folder name does not count.
TEST(PrintFile, TheFileAnAnswerNames)
{
    struct Case {
        const char* answer;
        const char* file;
    } cases[] = {
        {"", ""},
        {"  ", ""},
        {"/tmp/cards", "/tmp/cards.pdf"},
        {"/tmp/cards.pdf", "/tmp/cards.pdf"},
        {"/tmp/cards.PDF", "/tmp/cards.PDF"},
        {"/tmp/my.folder/cards", "/tmp/my.folder/cards.pdf"},
        {"/tmp/cards.ps", "/tmp/cards.ps"},
    };
    // The answer is streamed into the failure message, so a failing case shows which answer it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(PrintFileOfAnswer(QString::fromUtf8(c.answer)), QString::fromUtf8(c.file)) << c.answer;
}

// The name is the part after the last "  -  " (two blanks on each side), trimmed. A caption
// without that separator is the name whole.
TEST(PrintFile, TheLayoutsNameInItsCaption)
{
    EXPECT_EQ(LayoutNameOfCaption(QStringLiteral("Bingo Card  -  Summer Fair")), "Summer Fair");
    // "A - B" has single blanks, so it is not split; the part after the last separator is " Fair
    // ", trimmed to "Fair".
    EXPECT_EQ(LayoutNameOfCaption(QStringLiteral("Bingo Card 4UP  -  A - B  -  Fair ")), "Fair");
    EXPECT_EQ(LayoutNameOfCaption(QStringLiteral("Bingo Card")), "Bingo Card");
    EXPECT_EQ(LayoutNameOfCaption(QString()), "");
}

// The file is shown with the platform's own separators. A third argument of true puts "Printing
// cancelled: " before the line.
TEST(PrintFile, WhereTheSheetsWent)
{
    EXPECT_EQ(PrintedToFileText(FormsText(3), QStringLiteral("/home/me/Fair.pdf")),
              "3 forms printed to " + QDir::toNativeSeparators(QStringLiteral("/home/me/Fair.pdf")) + ".");
    EXPECT_EQ(PrintedToFileText(FormsText(1), QStringLiteral("/x.pdf"), true),
              "Printing cancelled: 1 form printed to " + QDir::toNativeSeparators(QStringLiteral("/x.pdf")) + ".");
    // The document's name is lowercase in the call and starts the sentence with a capital letter.
    EXPECT_EQ(PrintedToQueueText(QStringLiteral("the call list"), QStringLiteral("Office")),
              "The call list sent to the printer Office.");
    EXPECT_EQ(NothingPrintedText(QStringLiteral("the sheets")),
              "Nothing was printed: no file was chosen for the sheets.");
}

// Each case is one run cut short after `sent` of `requested` forms. The message names the printer
// and its reason, tells in singular or plural which forms went and which did not, and warns
// against a new run only when some form was sent.
TEST(PrintFile, AJobThePrinterDidNotTakeIsToldWithTheFormsSentAndNot)
{
    struct Case {
        // The sent forms are always the first ones, so they read as the range "Forms 1 to sent".
        int sent, requested;
        const char* message;
        const char* status;
    } cases[] = {
        {0, 1, "The printer Hall did not take the print job: not accepting jobs (Rejecting Jobs). Nothing was sent "
               "to it: the form was not printed.",
         "Printing stopped: nothing was sent to the printer Hall."},
        {0, 2, "The printer Hall did not take the print job: not accepting jobs (Rejecting Jobs). Nothing was sent "
               "to it: none of the 2 forms was printed.",
         "Printing stopped: nothing was sent to the printer Hall."},
        {1, 2, "The printer Hall did not take the print job: not accepting jobs (Rejecting Jobs). Form 1 was sent "
               "to it; form 2 was not printed. Do not print the rest in a new run: every run deals the boards again "
               "from the first one, so it would repeat the cards of the form already printed. Instead, once the "
               "printer takes jobs again, print all 2 forms in one run and destroy the form already printed.",
         "Printing stopped: 1 form sent to the printer Hall, 1 not printed."},
        {2, 4, "The printer Hall did not take the print job: not accepting jobs (Rejecting Jobs). Forms 1 to 2 were "
               "sent to it; forms 3 to 4 were not printed. Do not print the rest in a new run: every run deals the "
               "boards again from the first one, so it would repeat the cards of the 2 forms already printed. "
               "Instead, once the printer takes jobs again, print all 4 forms in one run and destroy the 2 forms "
               "already printed.",
         "Printing stopped: 2 forms sent to the printer Hall, 2 not printed."},
        {9, 10, "The printer Hall did not take the print job: not accepting jobs (Rejecting Jobs). Forms 1 to 9 "
                "were sent to it; form 10 was not printed. Do not print the rest in a new run: every run deals the "
                "boards again from the first one, so it would repeat the cards of the 9 forms already printed. "
                "Instead, once the printer takes jobs again, print all 10 forms in one run and destroy the 9 forms "
                "already printed.",
         "Printing stopped: 9 forms sent to the printer Hall, 1 not printed."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueueRefusedText(QStringLiteral("Hall"), QStringLiteral("not accepting jobs (Rejecting Jobs)"),
                                   c.sent, c.requested)
                      .toStdString(),
                  c.message);
        // The status line counts the forms sent and the rest: 9 of 10 gives "9 forms sent ..., 1
        // not printed".
        EXPECT_EQ(QueueRefusedStatusText(QStringLiteral("Hall"), c.sent, c.requested).toStdString(), c.status);
    }
}
