// The calendar's date dialogs and the edit-control lookup.
#include "fixture.h"

#include "shell/calendar.h"

TEST_F(ShellTest, SelectMonthStoresTheChosenDate)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    auto d = MAKEOWNED<SELECTMONTH>(w, QDate(2024, 3, 15));
    EXPECT_EQ(d->CAPTION(), QStringLiteral("Select Starting Month"));
    EXPECT_EQ(d->CONTROLBYNAME(QStringLiteral("FIXEDTEXT1"))->TEXTVALUE(),
              QStringLiteral("Click on month and year to change or just scroll ."));
    // SHOW runs this handler while the dialog is open: it picks July 2025 on calendar 100 and
    // presses PUSHBUTTON1, which closes with result 1 and stores that date in SDATE.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        dlg->CONTROLWITHID<MONTHCALENDAR>(100)->SELECTION(QDate(2025, 7, 1));
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
    });
    d->SHOW();
    EXPECT_EQ(d->RESULT(), 1);
    EXPECT_EQ(d->SDATE, QDate(2025, 7, 1));
}

TEST_F(ShellTest, SelectDatesKeepsDatesOfTwelveMonthsOnceEach)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    // Starting at year 2024, month 11 gives twelve months from November 1, 2024 through October
    // 31, 2025, the bounds checked next.
    auto d = MAKEOWNED<SELECTDATES>(w, 2024, 11, QList<QDate>{QDate(2025, 1, 5), QDate(2023, 1, 1)});
    EXPECT_EQ(d->FIRSTDAY(), QDate(2024, 11, 1));
    EXPECT_EQ(d->LASTDAY(), QDate(2025, 10, 31));
    EXPECT_EQ(d->ADATES, QList<QDate>{QDate(2025, 1, 5)});   // the date outside the twelve months is dropped
    const struct {
        QDate date;
        bool added;
    } cases[] = {{{2024, 11, 1}, true}, {{2025, 10, 31}, true}, {{2025, 11, 1}, false},
                 {{2024, 10, 31}, false}, {{2025, 1, 5}, false}, {QDate(), false}};
    // ADDDATE returns false for a date past either bound, a date already kept, or an invalid date;
    // both bound days themselves are taken.
    for (const auto& c : cases)
        EXPECT_EQ(d->ADDDATE(c.date), c.added) << c.date.toString().toStdString();
    // Each of the four refused dates beeps once.
    EXPECT_EQ(GuiTest::BeepCount(), 4);
    // The kept dates come back in date order, whatever order they were added in.
    EXPECT_EQ(d->ADATES, (QList<QDate>{QDate(2024, 11, 1), QDate(2025, 1, 5), QDate(2025, 10, 31)}));
    auto* list = d->CONTROLWITHID<LISTBOX>(100);
    ASSERT_EQ(list->ITEMCOUNT(), 3);
    // Item 2 is the middle entry, 2025-01-05, which the deletion then removes.
    list->CURRENTITEMNO(2);
    EXPECT_TRUE(d->DELETESELECTED());
    EXPECT_EQ(d->ADATES, (QList<QDate>{QDate(2024, 11, 1), QDate(2025, 10, 31)}));
    // The buttons: add the calendar's date, OK.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        dlg->CONTROLWITHID<MONTHCALENDAR>(101)->SELECTION(QDate(2025, 2, 14));
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON3"))->CLICK();
    });
    d->SHOW();
    EXPECT_EQ(d->RESULT(), 1);
    EXPECT_TRUE(d->ADATES.contains(QDate(2025, 2, 14)));
}

TEST_F(ShellTest, GetFieldObjFindsTheNumberedEdits)
{
    STANDARDSHELLWINDOW* w = StartPlain();
    auto holder = MAKEOWNED<DATAWINDOW>(w);
    // Edits are created only for numbers 3 and 10, so numbers 1, 11 and 0 find nothing, and a null
    // holder also yields nullptr.
    auto* e3 = new SINGLELINEEDIT(holder.GET(), 3, QStringLiteral("OEDIT3"), QPoint(0, 0), QSize(50, 20));
    auto* e10 = new SINGLELINEEDIT(holder.GET(), 10, QStringLiteral("OEDIT10"), QPoint(0, 30), QSize(50, 20));
    EXPECT_EQ(_GETFIELDOBJ(holder.GET(), 3), e3);
    EXPECT_EQ(_GETFIELDOBJ(holder.GET(), 10), e10);
    EXPECT_EQ(_GETFIELDOBJ(holder.GET(), 1), nullptr);
    EXPECT_EQ(_GETFIELDOBJ(holder.GET(), 11), nullptr);
    EXPECT_EQ(_GETFIELDOBJ(holder.GET(), 0), nullptr);
    EXPECT_EQ(_GETFIELDOBJ(nullptr, 3), nullptr);
}
