// Number fields added from the canvas menu at the add point.
#include "fixture.h"

#include "render/object_text_controls.h"

namespace {

class NumberFieldTest : public BingoTest {};

TEST_F(NumberFieldTest, EachAddCommandMakesAFieldOfItsRotationAtTheAddPoint)
{
    const std::pair<const char*, QChar> cases[] = {
        {"ADDNUMBERFIELD", QLatin1Char('C')}, {"ADDNUMBERFIELD270", QLatin1Char('R')},
        {"ADDNUMBERFIELD90", QLatin1Char('L')}};
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    int y = 100;
    for (const auto& [command, rotation] : cases) {
        w->OADPOINT = QPoint(60, y);
        w->LCHANGE = false;
        ASSERT_TRUE(w->RUNCOMMAND(QString::fromLatin1(command)));
        EXPECT_TRUE(w->LCHANGE) << command;
        const QString want = QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) +
                             QStringLiteral("000000000") + QStringLiteral("%1").arg(60, 5, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(y, 5, 10, QLatin1Char('0')) + QStringLiteral("0005000050C") +
                             rotation + QStringLiteral("A00000N");
        int found = 0;
        for (int n = 1; n <= 42; ++n)
            if (w->SLOTS().AT(n).SPEC.TEXT() == want)
                found = n;
        ASSERT_GT(found, 0) << command;
        auto* c = dynamic_cast<TNCONTROL*>(w->SLOTS().AT(found).CONTROL);
        ASSERT_NE(c, nullptr) << command;
        EXPECT_FALSE(c->LROMAN);
        EXPECT_FALSE(c->LRAND);
        y += 60;
    }
    EXPECT_TRUE(w->__ISNUM());
    EXPECT_FALSE(w->__ISRAND());
}

} // namespace
