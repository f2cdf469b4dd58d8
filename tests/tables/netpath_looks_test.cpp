// The network folder of the layouts table when the look at its table fails:
// the local table is never opened in its place.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "support/iofaults.h"

TEST_F(TablesTest, ANetworkTableThatCannotBeLookedAtIsNotReplacedByTheLocalOne)
{
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "Local"}, {"FOID", "BI10"}}});
    create("net/layout.dbf", LayoutsStructure(), {{{"LODE", "Net"}, {"FOID", "BI10"}}});
    SetNetPath(root + "net/");
    // The look fails every time (the opening then answers for itself, with
    // the network table or as a failed open), or once (a passing fault).
    for (const int nth : {0, 1}) {
        SCOPED_TRACE(nth);
        warnings.clear();
        QString folder;
        QString lode;
        {
            const iofaults::FailingLookup looks((root + "net/layout.dbf").toUtf8().constData(),
                                                    iofaults::LOOK, nth);
            folder = _GETNETPATH();
            ASSERT_GT(looks.failed(), 0) << "the network table was never looked at: the test proves nothing";
            LAYOUTS l;
            // The network table may not open while its looks fail: then it
            // has no name to read, and the local one is not read instead.
            lode = l.LODE().text().value_or(QString()).trimmed();
            EXPECT_EQ(l.CDBFPATH, root + "net/");
        }
        EXPECT_EQ(folder, root + "net/");
        EXPECT_NE(lode, "Local") << "the local layouts were opened in place of the network's";
        // A look that fails once may be asked again and find the table
        // there: nothing is left to tell. One that fails for good is told.
        if (nth == 1 && warnings.isEmpty())
            continue;
        ASSERT_FALSE(warnings.isEmpty());
        EXPECT_TRUE(warnings[0].startsWith("Network path not checked|")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(root + "net/layout.dbf")) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains("Input/output error")) << warnings[0].toStdString();
    }
}
