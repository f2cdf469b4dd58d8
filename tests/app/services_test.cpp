// The services object: every seam is written through it, its one reset puts
// every seam back to its module's default, and INSTALL plugs in the
// program's own services.
#include "app/services.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <memory>

namespace {

// One seam as the tests see it: plug something in, and whether something is
// plugged in (read through the module's own seam, as the module reads it).
struct SEAMCASE {
    const char* name;
    std::function<void()> plug;
    std::function<bool()> plugged;
};

QList<SEAMCASE> EverySeam()
{
    return {
        {"ErrorLogFolder", [] { SERVICES::ERRORLOGFOLDER() = "/tmp/x"; }, [] { return !ErrorLogFolder()->isEmpty(); }},
        {"ErrorUi", [] { SERVICES::ERRORUI() = [](const ERRORINFO&) { return ErrorChoice::Ignore; }; },
         [] { return bool(ErrorUi()); }},
        {"ErrorQuitAction", [] { SERVICES::ERRORQUIT() = [](int) {}; }, [] { return bool(ErrorQuitAction()); }},
        {"WarningUi", [] { SERVICES::WARNINGUI() = [](const QString&, const QString&) {}; },
         [] { return bool(WarningUi()); }},
        {"BusyWaitUi", [] { SERVICES::BUSYWAITUI() = [](const QString&) {}; }, [] { return bool(BusyWaitUi()); }},
        {"DesktopOpener", [] { SERVICES::DESKTOPOPENER() = [](const QUrl&) { return true; }; },
         [] { return bool(DesktopOpener()); }},
        {"NoDisplayAction", [] { SERVICES::NODISPLAY() = [] {}; }, [] { return bool(NoDisplayAction()); }},
        {"FontDialog", [] { SERVICES::FONTPICKER() = [](WINDOW*, const FONTCHOICE&, FONTCHOICE&) { return false; }; },
         [] { return bool(FontDialog()); }},
        {"TextFormatHooks", [] { SERVICES::TEXTFORMAT().WRITEALIGN = [](int) {}; },
         [] { return bool(TextFormatHooks()->WRITEALIGN); }},
        {"ShellHooks", [] { SERVICES::SHELL().FACENAMES = [] { return QStringList(); }; },
         [] { return bool(ShellHooks()->FACENAMES); }},
        {"FontSampleFactory", [] { SERVICES::FONTSAMPLEFACTORY() = [](STANDARDSHELLWINDOW*) { return nullptr; }; },
         [] { return bool(STANDARDSHELLWINDOW::FONTSAMPLEFACTORY()); }},
        {"FontSampleSetter", [] { SERVICES::FONTSAMPLESET() = [](WINDOW*, const QString&, int) {}; },
         [] { return bool(STANDARDSHELLWINDOW::FONTSAMPLESET()); }},
        {"ScannerFactory", [] { SERVICES::SCANNERFACTORY() = [](DLGIMAGES*) { return nullptr; }; },
         [] { return bool(DLGIMAGES::SCANLINK::SCANNERFACTORY()); }},
        {"AdjustmentsDialog",
         [] { SERVICES::ADJUSTMENTSASKER() = [](WINDOW*, const QString&, ADJUSTMENTS&) { return false; }; },
         [] { return bool(AdjustmentsDialog()); }},
        {"SetChooser", [] { SERVICES::SETPICKER() = [](WINDOW*, const QString&) { return SETCHOICE{}; }; },
         [] { return bool(SetChooser()); }},
        {"NewCopyNameAsker", [] { SERVICES::NEWNAMEASKER() = [](WINDOW*) { return QString(); }; },
         [] { return bool(BINGOSET::NEWNAMEASKER()); }},
        {"SetListingPrinter", [] { SERVICES::SETLISTING() = [](BINGOSET*) {}; },
         [] { return bool(BINGOSET::LISTINGPRINTER()); }},
        {"PicturePicker", [] { SERVICES::PICTUREPICKER() = [](WINDOW*, const QString&, const QString&) { return QString(); }; },
         [] { return bool(BINGOBOX::PICTUREPICKER()); }},
        {"LayoutDialogs", [] { SERVICES::LAYOUTDIALOGS().SAVENAME = [](BINGO*, const QString&, const QString&, const QString&) { return SAVEANSWER{}; }; },
         [] { return bool(LayoutDialogSeam()->SAVENAME); }},
        {"CallerClock", [] { SERVICES::CALLERCLOCK() = [] { return QDateTime(); }; },
         [] { return bool(BINGOCALLER::CLOCK()); }},
        {"CallerPrintDevice", [] { SERVICES::CALLERPRINTDEVICE() = [] { return std::unique_ptr<PRINTINGDEVICE>(); }; },
         [] { return bool(BINGOCALLER::PRINTDEVICE()); }},
    };
}

} // namespace

TEST(Services, TheOneResetPutsEverySeamBackToItsDefault)
{
    const QList<SEAMCASE> seams = EverySeam();
    for (const SEAMCASE& s : seams) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.plugged()) << "a seam starts at its default";
        s.plug();
        EXPECT_TRUE(s.plugged()) << "the services object writes the seam the module reads";
    }
    SERVICES::RESET();
    for (const SEAMCASE& s : seams) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.plugged());
    }
}

// Every seam the program has made is one the services object lists (a seam
// added to a module without a place here is caught), and each is listed once.
TEST(Services, ListsEverySeamTheProgramMakes)
{
    QStringList listed;
    for (const SEAMCASE& s : EverySeam()) {
        s.plugged();   // makes the seam
        listed << QString::fromLatin1(s.name);
    }
    const QStringList made = SEAMREGISTRY::NAMES();
    for (const QString& name : made)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is made but not listed";
    for (const QString& name : listed)
        EXPECT_EQ(made.count(name), 1) << name.toStdString();
}

TEST(Services, InstallPlugsInTheProgramsServicesAndResetTakesThemOut)
{
    SERVICES::INSTALL();
    EXPECT_TRUE(bool(ShellHooks()->CREATEBINGO));
    EXPECT_TRUE(bool(ShellHooks()->CREATEBINGOSET));
    EXPECT_TRUE(bool(ShellHooks()->CREATECALLER));
    EXPECT_TRUE(bool(ShellHooks()->CREATEIMAGES));
    EXPECT_TRUE(bool(ErrorUi()));
    EXPECT_TRUE(bool(ErrorQuitAction()));
    EXPECT_TRUE(bool(WarningUi()));
    EXPECT_TRUE(bool(BusyWaitUi()));
    EXPECT_TRUE(bool(NoDisplayAction()));
    EXPECT_TRUE(bool(FontDialog()));
    EXPECT_TRUE(bool(TextFormatHooks()->READ));
    EXPECT_TRUE(bool(BINGOSET::LISTINGPRINTER()));
    // Without a main window the text format reads plainly and writes nothing.
    EXPECT_EQ(TextFormatHooks()->READ().NPTS, TEXTFORMAT().NPTS);
    TextFormatHooks()->WRITEALIGN(3);
    SERVICES::RESET();
    EXPECT_FALSE(bool(ShellHooks()->CREATEBINGO));
    EXPECT_FALSE(bool(ErrorUi()));
    EXPECT_FALSE(bool(TextFormatHooks()->READ));
}
