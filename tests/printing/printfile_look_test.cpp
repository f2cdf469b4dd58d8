// The PDF file chosen for a print when the look at it fails: it may be there,
// so it is not printed into unasked; the user is told why and chooses again.
#include <gtest/gtest.h>

#include "platform/print/print.h"
#include "printing/printoutput.h"
#include "support/datafolder.h"
#include "support/iofaults.h"
#include "support/scripted.h"

#include <QFile>

namespace {

class PrintFileLook : public DataFolderTest {
protected:
    void TearDown() override
    {
        PRINTFILEFOLDER().clear();
        DataFolderTest::TearDown();
    }
    ScriptedGui scripted;
};

}  // namespace

TEST_F(PrintFileLook, AFileThatCannotBeLookedAtIsNotPrintedIntoUnasked)
{
    {
        QFile kept(P("cards.pdf"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    // Typed without ".pdf" (the dialog asked of "cards", not of the file),
    // and as the dialog gave it (it asked of a file it could look at).
    for (const QString& typed : {P("cards"), P("cards.pdf")}) {
        SCOPED_TRACE(typed.toStdString());
        GuiTest::ClearBoxes();
        PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
        ASSERT_TRUE(dev.ASKSFILE());
        GuiTest::QueueFileAnswer(typed);
        GuiTest::QueueFileAnswer(QString());         // then the dialog is cancelled
        bool chosen = true;
        {
            const iofaults::FailingLookup looks("cards.pdf", iofaults::LOOK);
            chosen = CHOOSEPRINTFILE(nullptr, dev, QStringLiteral("Cards"), QStringLiteral("the sheets"));
            EXPECT_GT(looks.failed(), 0) << "the chosen file was never looked at";
        }
        EXPECT_FALSE(chosen) << "printing into " << dev.OUTPUTFILE().toStdString();
        EXPECT_TRUE(dev.OUTPUTFILE().isEmpty()) << dev.OUTPUTFILE().toStdString();
        ASSERT_EQ(GuiTest::FileDialogs().size(), 2) << "the dialog was not shown again";
        EXPECT_EQ(GuiTest::FileDialogs()[1].PROPOSED, P("cards.pdf"));
        const QList<GuiTest::BoxRecord> boxes = GuiTest::Boxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].TEXT.contains(P("cards.pdf"))) << boxes[0].TEXT.toStdString();
        EXPECT_TRUE(boxes[0].TEXT.contains("Input/output error")) << boxes[0].TEXT.toStdString();
    }
}
