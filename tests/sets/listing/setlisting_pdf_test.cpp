// The set listing's PDF file that cannot be written (a disk that fills, a
// rename that fails) is not printed: the user is told the file and the
// cause, the earlier file keeps its bytes, no temporary file is left and
// nothing is told printed. A folder of the file that cannot be looked at is
// told with its cause, not as a missing printer. A file whose rename answered
// a failure is judged by what its folder shows.
#include "fixture.h"

#include "printing/printoutput.h"
#include "support/iofaults.h"

#include <QDir>

#include <functional>
#include <memory>
#include <optional>

TEST_F(ListingTest, AListingWhosePdfCannotBeWrittenIsNotPrintedAndKeepsTheEarlierFile)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arm;   // the fault, armed while it lives
        const char* cause;
    } cases[] = {
        {"the disk fills after 2 KiB",
         [] { return std::make_shared<iofaults::FillingFile>(QStringLiteral("Animals.pdf"), 2048); },
         "No space left on device"},
        {"the disk is full from the first byte",
         [] { return std::make_shared<iofaults::FillingFile>(QStringLiteral("Animals.pdf"), 0); },
         "No space left on device"},
        {"the file cannot be put in place", [] { return std::make_shared<iofaults::FailingRename>("Animals.pdf"); },
         "Input/output error"},
    };
    QDir(root).mkpath("out");
    const QString chosen = root + "out/Animals.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("kept");
        }
        GuiTest::ClearBoxes();
        SHELLWINDOW frame;
        frame.ENABLESTATUSBAR(true);
        auto dev = PRINTINGDEVICE::PDF(chosen);
        LISTINGRESULT result;
        {
            const std::shared_ptr<void> fault = c.arm();
            result = PRINTSETLISTING(&frame, "Animals", NumberedSet(), dev.get());
        }
        EXPECT_EQ(result, LISTINGRESULT::FAILED);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Set listing not printed");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
                  ("The PDF file " + QDir::toNativeSeparators(chosen) + " could not be written: " + c.cause
                   + ". The set listing was not printed.")
                      .toStdString());
        EXPECT_EQ(frame.GETSTATUSBAR()->MESSAGE().toStdString(),
                  ("Printing stopped: " + QDir::toNativeSeparators(chosen)
                   + " could not be written; nothing was printed.")
                      .toStdString());
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "kept");
        EXPECT_EQ(QDir(root + "out").entryList(QDir::Files | QDir::Hidden), QStringList({"Animals.pdf"}))
            << "a temporary file was left beside the PDF";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ListingTest, AFolderOfThePdfThatCannotBeLookedAtIsToldWithItsCause)
{
    QDir(root).mkpath("shelf");
    // Every look fails, or only the first (the folder can be looked at again
    // by the time the listing is told why it was not printed).
    for (const int nth : {0, 1}) {
        SCOPED_TRACE(nth == 0 ? "every look fails" : "the first look fails");
        GuiTest::ClearBoxes();
        auto dev = PRINTINGDEVICE::PDF(root + "shelf/listing.pdf");
        LISTINGRESULT result;
        {
            const iofaults::FailingLookup looks("shelf", iofaults::LOOK, nth);
            result = PRINTSETLISTING(nullptr, "Animals", NumberedSet(), dev.get());
        }
        EXPECT_NE(result, LISTINGRESULT::PRINTED);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Set listing not printed");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
                  ("The set listing can not be printed: " + root + "shelf cannot be looked at: Input/output error")
                      .toStdString());
        EXPECT_FALSE(QFile::exists(root + "shelf/listing.pdf"));
    }
}

// A rename on a share may land and still answer a failure: the listing in
// place is printed; where the folder can no longer be looked at, whether it
// was written cannot be told, and the user is told so, never that it was
// not printed.
TEST_F(ListingTest, AListingWhosePdfRenameAnswersAFailureIsJudgedByWhatTheFolderShows)
{
    QDir(root).mkpath("out");
    const QString chosen = root + "out/Animals.pdf";
    const QString shown = QDir::toNativeSeparators(chosen);
    for (const bool unseen : {false, true}) {
        SCOPED_TRACE(unseen ? "the folder cannot be looked at after the rename" : "the folder shows the file");
        GuiTest::ClearBoxes();
        SHELLWINDOW frame;
        frame.ENABLESTATUSBAR(true);
        auto dev = PRINTINGDEVICE::PDF(chosen);
        LISTINGRESULT result;
        {
            const iofaults::RENAMEPLAN plan({iofaults::OUTCOME::LANDSBUTFAILS});
            std::optional<iofaults::UnseenAfterRename> blind;
            if (unseen)
                blind.emplace(root + "out");
            result = PRINTSETLISTING(&frame, "Animals", NumberedSet(), dev.get());
        }
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
        const std::string status = frame.GETSTATUSBAR()->MESSAGE().toStdString();
        if (!unseen) {
            EXPECT_EQ(result, LISTINGRESULT::PRINTED);
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
            EXPECT_EQ(status, ("The set listing printed to " + shown + ".").toStdString());
            continue;
        }
        EXPECT_EQ(result, LISTINGRESULT::FAILED);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE.toStdString(), "Print outcome cannot be told");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT.toStdString(),
                  ("Whether the PDF file " + shown + " was written cannot be told: putting " + shown
                   + " in place answered a failure (Input/output error), and " + chosen
                   + " cannot be looked at: Input/output error. The set listing may be in it: look at the file "
                     "before you print it again.")
                      .toStdString());
        EXPECT_EQ(status, ("Printing stopped: whether " + shown + " was written cannot be told.").toStdString());
    }
}
