// Templates: parsing, loading by name, controls built in dialog units.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"

TEST(DialogTemplate, HelpAboutBuildsItsControls)
{
    DIALOGWINDOW dlg(nullptr, "helpabout", true);
    ASSERT_TRUE(dlg.TEMPLATEFOUND());
    auto* ok = dlg.CONTROLNAMED<PUSHBUTTON>("PushButton1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->CONTROLID(), 1);
    EXPECT_EQ(ok->TEXTVALUE(), "OK");
}
