// The print abort box: built from its template, Cancel aborts the one job it
// was handed while that job prints, ends the layout window's run and leaves
// an owner without a run alone.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printabort.h"
#include "printing/printstate.h"
#include "support/scripted.h"

TEST(PrintAbort, TheBoxAsItsTemplateBuildsIt)
{
    PRINTABORT box(nullptr, nullptr);
    EXPECT_TRUE(box.TEMPLATEFOUND());
    EXPECT_FALSE(box.ISMODAL());
    EXPECT_EQ(box.CAPTION(), "Printing . . .");
    ASSERT_NE(box.CONTROLBYID(100), nullptr);
    EXPECT_EQ(box.CONTROLBYID(100)->TEXTVALUE(), "Print job in progress . .");
    ASSERT_NE(box.CONTROLBYID(101), nullptr);
    EXPECT_EQ(box.CONTROLBYID(101)->TEXTVALUE(), "&Cancel");
}

TEST(PrintAbort, CancelWhileTheJobPrints)
{
    ScriptedGui scripted;
    struct Case {
        const char* name;
        bool layoutRun;                  // a layout window's run, or the caller's list
    } cases[] = {{"layout window's run", true}, {"caller's call list", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = PRINTINGDEVICE::IMAGES(100, 100, QSizeF(3, 3));
        PRINTRUNSTATE run;
        OWNED<PRINTABORT> box;
        int pagesAfterCancel = 0;
        TESTJOB job(dev.get(), [&](TESTJOB& j) {
            for (int page = 1; page <= 5; ++page) {
                if (page > 1 && !j.NEWPAGE())
                    break;
                if (page == 2) {
                    // The operator clicks Cancel; the click arrives when the
                    // job lets events through after a form.
                    static_cast<PUSHBUTTON*>(box->CONTROLBYID(101))->CLICK();
                    j.PROCESSEVENTS();
                    continue;
                }
                if (page > 2)
                    ++pagesAfterCancel;
                j.PROCESSEVENTS();
            }
        });
        run.OPRNTR = &job;
        box = MAKEOWNED<PRINTABORT>(nullptr, &job, c.layoutRun ? &run : nullptr);
        box->SHOW();
        ASSERT_TRUE(job.START());
        EXPECT_TRUE(job.ISABORTED());
        EXPECT_EQ(pagesAfterCancel, 0);
        EXPECT_EQ(dev->PAGEIMAGES().size(), 1);
        EXPECT_EQ(box.GET(), nullptr) << "the box closed itself";
        if (c.layoutRun) {
            EXPECT_EQ(run.OPRNTR, nullptr);
            EXPECT_TRUE(run.CANCELLED);
        } else {
            EXPECT_EQ(run.OPRNTR, &job);
            EXPECT_FALSE(run.CANCELLED);
        }
        box.RESET();
    }
}
