// The printing device: a queue when the system has one, else a PDF file.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/print/print.h"

#include <QPrinter>

TEST(PrintingDevice, DefaultIsAQueueOrAPdfFile)
{
    PRINTINGDEVICE dev;
    ASSERT_NE(dev.QPRINTER(), nullptr);
    if (PRINTINGDEVICE::QUEUES().isEmpty()) {
        EXPECT_TRUE(dev.ISPDF());
        EXPECT_TRUE(dev.OUTPUTFILE().endsWith(".pdf"));
        EXPECT_TRUE(dev.DEVICE().isEmpty());
    } else {
        EXPECT_FALSE(dev.DEVICE().isEmpty());
    }
}

TEST(PrintingDevice, UnknownQueueFallsBackToPdfWithSettableFile)
{
    PRINTINGDEVICE dev("no such queue here");
    EXPECT_TRUE(dev.ISPDF());
    dev.OUTPUTFILE("/tmp/x/out.pdf");
    EXPECT_EQ(dev.OUTPUTFILE(), "/tmp/x/out.pdf");
    EXPECT_EQ(dev.QPRINTER()->outputFileName(), "/tmp/x/out.pdf");
    dev.COPIES(0);
    EXPECT_EQ(dev.COPIES(), 1);
    dev.LANDSCAPE(true);
    EXPECT_TRUE(dev.LANDSCAPE());
}

TEST(PrintingDevice, ScriptedSetupChangesNothing)
{
    GuiTest::SetScripted(true);
    PRINTINGDEVICE dev("no such queue here");
    dev.COPIES(3);
    EXPECT_FALSE(dev.SETUP(nullptr));
    EXPECT_EQ(dev.COPIES(), 3);
    GuiTest::SetScripted(false);
}
