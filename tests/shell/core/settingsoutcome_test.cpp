// What the settings step reports to its caller of the delivered settings:
// done only when the folder shows it done, not done (with the message it
// showed) when it left the tables as they were, whatever it met on the way.
#include "support/datafolder.h"
#include "support/iofaults.h"
#include "shell/core/settings.h"

#include <functional>
#include <memory>

namespace {

DBSTRUCTURE SettingsStructure()
{
    return {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("NETPATH", 'C', 80),
            F("LPJSPOOL", 'L', 1)};
}

Record SettingsValues(bool on)
{
    return {{"LPMFEDGE", on}, {"LRITEDGE", on}, {"LPSETSIZ", on}, {"LPJSPOOL", on}, {"NETPATH", QString()}};
}

class SettingsOutcomeTest : public DataFolderTest {};

TEST_F(SettingsOutcomeTest, TheStepReportsWhatBecameOfTheDeliveredSettings)
{
    struct CASE {
        const char* WHAT;
        bool USERS;                                      // sysset.dbf is there beside syssetnu.dbf
        std::function<std::shared_ptr<void>()> FAULT;    // armed for the step's run
        SettingsDelivered DELIVERED;
        bool DELIVEREDSTAYS;                             // syssetnu.dbf is there after it
    };
    const CASE cases[] = {
        {"beside the user's table", true, [] { return std::shared_ptr<void>(); }, SettingsDelivered::Done, false},
        {"installed", false, [] { return std::shared_ptr<void>(); }, SettingsDelivered::Done, false},
        {"the user's table cannot be looked at", true,
         [] { return std::make_shared<iofaults::FailingLookup>("sysset.dbf", iofaults::LOOK); },
         SettingsDelivered::NotDone, true},
        {"the delivered table cannot be looked at", true,
         [] { return std::make_shared<iofaults::FailingLookup>("syssetnu.dbf", iofaults::LOOK); },
         SettingsDelivered::NotDone, true},
        {"the rename fails", false, [] { return std::make_shared<iofaults::RenameOntoFails>("sysset.dbf"); },
         SettingsDelivered::NotDone, true},
        {"the rename lands but is reported failed", false,
         [] { return std::make_shared<iofaults::RenameLandsButFails>("syssetnu.dbf"); },
         SettingsDelivered::Done, false},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        FreshFolder(QStringLiteral("case%1").arg(++n));
        if (c.USERS)
            MakeTable(P("sysset.dbf"), SettingsStructure(), {SettingsValues(false)});
        MakeTable(P("syssetnu.dbf"), SettingsStructure(), {SettingsValues(true)});
        errors.clear();
        SettingsStepOutcome outcome;
        {
            const std::shared_ptr<void> fault = c.FAULT();
            RunSettingsStep(&outcome);
        }
        EXPECT_EQ(int(outcome.DELIVERED), int(c.DELIVERED)) << outcome.TOLD.toStdString();
        EXPECT_EQ(Has("syssetnu.dbf"), c.DELIVEREDSTAYS);
        // Not done is told, once, and the caller has the message shown.
        if (c.DELIVERED == SettingsDelivered::Done) {
            EXPECT_TRUE(outcome.TOLD.isEmpty()) << outcome.TOLD.toStdString();
        } else {
            ASSERT_FALSE(outcome.TOLD.isEmpty());
            EXPECT_TRUE(errors.contains(outcome.TOLD)) << errors.join(QStringLiteral("\n")).toStdString();
        }
    }
}

} // namespace
