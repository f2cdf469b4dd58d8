// Cancel in the abort box of a print run whose every sheet is a job of its
// own (spooling off): one box stays up from the first job to the last, and a
// click the window system delivers while one job is sent and the next is
// made ends the run.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printabort.h"
#include "printing/printrun.h"
#include "support/input.h"
#include "support/scripted.h"

#include <QSet>

namespace {

// A layout that, each time the run makes a printer job, notes the abort box
// on screen; before the job of `clickBefore` it posts a click on the box's
// Cancel button, as the operator's click waits in the event queue while the
// job before is sent.
class ClickedBetweenJobs : public TESTLAYOUT {
public:
    void FORMVIEW() override
    {
        TESTLAYOUT::FORMVIEW();
        PRINTABORT* shown = nullptr;
        for (WINDOW* w : OWNEDWINDOWS())
            if (auto* box = dynamic_cast<PRINTABORT*>(w))
                if (!box->ISDESTROYED() && box->ISVISIBLE())
                    shown = box;
        boxesUp.append(shown);
        if (formviews == clickBefore && shown)
            PostClick(shown->CONTROLBYID(101));
    }
    int clickBefore = 0;
    QList<PRINTABORT*> boxesUp;          // the box on screen as each job is made
};

class PrintRunCancelTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

}  // namespace

TEST_F(PrintRunCancelTest, OneBoxForTheWholeRun)
{
    MakeQueue(10);
    ClickedBetweenJobs layout;
    layout.AddNumber(1, QRect(0, 150, 150, 30));
    auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
    PRINTORDER order;
    order.NCARDS = 4;
    order.NSTART = QStringLiteral("1");
    const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});   // spooling off
    EXPECT_EQ(out.JOBS, 4);
    EXPECT_EQ(out.FORMS, 4);
    ASSERT_EQ(layout.boxesUp.size(), 4);
    EXPECT_EQ(layout.boxesUp[0], nullptr) << "the box comes with the first job";
    for (int job = 2; job <= 4; ++job)
        EXPECT_EQ(layout.boxesUp[job - 1], layout.boxesUp[1]) << "job " << job;
    EXPECT_NE(layout.boxesUp[1], nullptr) << "a box is up between the jobs";
    for (WINDOW* w : layout.OWNEDWINDOWS())
        if (auto* box = dynamic_cast<PRINTABORT*>(w)) {
            EXPECT_TRUE(box->ISDESTROYED()) << "the box goes with the run";
        }
}

TEST_F(PrintRunCancelTest, AClickQueuedBetweenJobsEndsTheRun)
{
    struct Case {
        const char* name;
        int clickBefore;                 // the job before which the click waits
        QList<int> serials;              // the forms printed
    } cases[] = {
        {"before the second job", 2, {1}},
        {"before the third job", 3, {1, 2}},
        {"before the last job", 5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(10);
        ClickedBetweenJobs layout;
        layout.clickBefore = c.clickBefore;
        layout.AddGrid(2, QRect(0, 0, 90, 100));
        layout.AddNumber(1, QRect(0, 150, 150, 30));
        auto dev = PRINTINGDEVICE::IMAGES(50, 50, QSizeF(8.5, 11));
        PRINTORDER order;
        order.NCARDS = 5;
        order.NSTART = QStringLiteral("1");
        const PRINTOUTCOME out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});   // spooling off
        EXPECT_TRUE(out.CANCELLED);
        EXPECT_EQ(out.JOBS, c.clickBefore - 1) << "no job starts after the click";
        QList<int> serials;
        for (const auto& n : layout.numbers)
            serials << int(n.second);
        EXPECT_EQ(serials, c.serials);
        EXPECT_EQ(dev->PAGEIMAGES().size(), c.serials.size());
        EXPECT_EQ(LiveBoards(), 10 - c.serials.size()) << "no board is dealt after the click";
        EXPECT_EQ(layout.state.OPRNTR, nullptr);
        EXPECT_EQ(layout.state.NLEFT, 5 - c.serials.size());
    }
}
