// The services object: every seam is written through it, its one reset puts
// every seam back to its module's default, and INSTALL plugs in the
// program's own services. Every seam holding functions has a real default,
// so its module calls it without asking whether something is plugged in.
#include "app/services.h"

#include "editor/bingo.h"
#include "shell/startup.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <type_traits>

namespace {

// A stand-in for a seam holding std::function<R(A...)>: a plain function of
// that signature, told apart from every module's default by its address.
template <class F> struct MARK;
template <class R, class... A> struct MARK<std::function<R(A...)>> {
    static R call(A...)
    {
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

template <class R, class... A> void Plug(std::function<R(A...)>& f)
{
    f = &MARK<std::function<R(A...)>>::call;
}

template <class R, class... A> bool Plugged(const std::function<R(A...)>& f)
{
    const auto* target = f.template target<R (*)(A...)>();
    return target && *target == &MARK<std::function<R(A...)>>::call;
}

// The same for a seam holding a plain function pointer (SeamHook).
template <class R, class... A> void Plug(SeamHook<R (*)(A...)>& h)
{
    h = &MARK<std::function<R(A...)>>::call;
}

template <class R, class... A> bool Plugged(const SeamHook<R (*)(A...)>& h)
{
    return h.function() == &MARK<std::function<R(A...)>>::call;
}

// Whether a function seam holds the named function of the program.
template <class R, class... A, class P> bool Holds(const std::function<R(A...)>& f, P* function)
{
    const auto* target = f.template target<P*>();
    return target && *target == function;
}

// One seam as the tests see it: plug something in, and whether it is plugged
// in (read through the module's own seam, as the module reads it).
struct SEAMCASE {
    const char* name;
    std::function<void()> plug;
    std::function<bool()> plugged;
};

QList<SEAMCASE> EverySeam()
{
    return {
        {"ErrorLogFolder", [] { SERVICES::ERRORLOGFOLDER() = "/tmp/x"; }, [] { return !ErrorLogFolder()->isEmpty(); }},
        {"ErrorUi", [] { Plug(SERVICES::ERRORUI()); }, [] { return Plugged(*ErrorUi()); }},
        {"ErrorQuitAction", [] { Plug(SERVICES::ERRORQUIT()); }, [] { return Plugged(*ErrorQuitAction()); }},
        {"WarningUi", [] { Plug(SERVICES::WARNINGUI()); }, [] { return Plugged(*WarningUi()); }},
        {"BusyWaitUi", [] { Plug(SERVICES::BUSYWAITUI()); }, [] { return Plugged(*BusyWaitUi()); }},
        {"DesktopOpener", [] { Plug(SERVICES::DESKTOPOPENER()); }, [] { return Plugged(*DesktopOpener()); }},
        {"NoDisplayAction", [] { Plug(SERVICES::NODISPLAY()); }, [] { return Plugged(*NoDisplayAction()); }},
        {"DbWriteHook", [] { Plug(SERVICES::DBWRITEHOOK()); }, [] { return Plugged(*cvd::dbfcore::DbWriteHook()); }},
        {"LockWaitBoundMs", [] { SERVICES::LOCKWAITBOUND() = 100; },
         [] { return *cvd::dbfcore::LockWaitBoundMs() == 100; }},
        {"CompositionFails", [] { Plug(SERVICES::COMPOSITIONFAILS()); },
         [] { return Plugged(*cvd::draw::CompositionFails()); }},
        {"RichLayoutWork", [] { Plug(SERVICES::RICHLAYOUTWORK()); }, [] { return Plugged(*cvd::rich::RichLayoutWork()); }},
        {"ScanListingGate", [] { Plug(SERVICES::SCANLISTINGGATE()); },
         [] { return Plugged(*cvd::scan::ScanListingGate()); }},
        {"ScanHelperPath", [] { SERVICES::SCANHELPER() = "/tmp/x"; }, [] { return !cvd::scan::ScanHelperPath()->isEmpty(); }},
        {"ScanStopWaitMs", [] { SERVICES::SCANSTOPWAIT() = 100; }, [] { return *cvd::scan::ScanStopWaitMs() == 100; }},
        {"ScanRequestGate", [] { Plug(SERVICES::SCANREQUESTGATE()); },
         [] { return Plugged(*cvd::scan::ScanRequestGate()); }},
        {"ScanListWaitMs", [] { SERVICES::SCANLISTWAIT() = 100; }, [] { return *cvd::scan::ScanListWaitMs() == 100; }},
        {"FontDialog", [] { Plug(SERVICES::FONTPICKER()); }, [] { return Plugged(*FontDialog()); }},
        {"TextFormatHooks", [] { Plug(SERVICES::TEXTFORMAT().WRITEALIGN); },
         [] { return Plugged(TextFormatHooks()->WRITEALIGN); }},
        {"ShellHooks", [] { Plug(SERVICES::SHELL().FACENAMES); }, [] { return Plugged(ShellHooks()->FACENAMES); }},
        {"FontSampleFactory", [] { Plug(SERVICES::FONTSAMPLEFACTORY()); },
         [] { return Plugged(*STANDARDSHELLWINDOW::FONTSAMPLEFACTORY()); }},
        {"FontSampleSetter", [] { Plug(SERVICES::FONTSAMPLESET()); },
         [] { return Plugged(*STANDARDSHELLWINDOW::FONTSAMPLESET()); }},
        {"ScannerFactory", [] { Plug(SERVICES::SCANNERFACTORY()); },
         [] { return Plugged(*DLGIMAGES::SCANLINK::SCANNERFACTORY()); }},
        {"AdjustmentsDialog", [] { Plug(SERVICES::ADJUSTMENTSASKER()); }, [] { return Plugged(*AdjustmentsDialog()); }},
        {"SetChooser", [] { Plug(SERVICES::SETPICKER()); }, [] { return Plugged(*SetChooser()); }},
        {"NewCopyNameAsker", [] { Plug(SERVICES::NEWNAMEASKER()); },
         [] { return Plugged(*BINGOSET::NEWNAMEASKER()); }},
        {"SetListingPrinter", [] { Plug(SERVICES::SETLISTING()); },
         [] { return Plugged(*BINGOSET::LISTINGPRINTER()); }},
        {"PicturePicker", [] { Plug(SERVICES::PICTUREPICKER()); }, [] { return Plugged(*BINGOBOX::PICTUREPICKER()); }},
        {"LayoutDialogs", [] { Plug(SERVICES::LAYOUTDIALOGS().SAVENAME); },
         [] { return Plugged(LayoutDialogSeam()->SAVENAME); }},
        {"CallerClock", [] { Plug(SERVICES::CALLERCLOCK()); }, [] { return Plugged(*BINGOCALLER::CLOCK()); }},
        {"CallerPrintDevice", [] { Plug(SERVICES::CALLERPRINTDEVICE()); },
         [] { return Plugged(*BINGOCALLER::PRINTDEVICE()); }},
    };
}

// Every function a seam holds, by name: none may be empty at its default.
QList<QPair<const char*, bool>> EveryFunctionHeld()
{
    return {
        {"ErrorUi", bool(*ErrorUi())},
        {"ErrorQuitAction", bool(*ErrorQuitAction())},
        {"WarningUi", bool(*WarningUi())},
        {"BusyWaitUi", bool(*BusyWaitUi())},
        {"DesktopOpener", bool(*DesktopOpener())},
        {"NoDisplayAction", bool(*NoDisplayAction())},
        {"DbWriteHook", cvd::dbfcore::DbWriteHook()->function() != nullptr},
        {"CompositionFails", cvd::draw::CompositionFails()->function() != nullptr},
        {"RichLayoutWork", cvd::rich::RichLayoutWork()->function() != nullptr},
        {"ScanListingGate", cvd::scan::ScanListingGate()->function() != nullptr},
        {"ScanRequestGate", cvd::scan::ScanRequestGate()->function() != nullptr},
        {"FontDialog", bool(*FontDialog())},
        {"TextFormatHooks.READ", bool(TextFormatHooks()->READ)},
        {"TextFormatHooks.WRITEFONT", bool(TextFormatHooks()->WRITEFONT)},
        {"TextFormatHooks.WRITEALIGN", bool(TextFormatHooks()->WRITEALIGN)},
        {"ShellHooks.CREATEBINGO", bool(ShellHooks()->CREATEBINGO)},
        {"ShellHooks.CREATEBINGOSET", bool(ShellHooks()->CREATEBINGOSET)},
        {"ShellHooks.CREATECALLER", bool(ShellHooks()->CREATECALLER)},
        {"ShellHooks.CREATEIMAGES", bool(ShellHooks()->CREATEIMAGES)},
        {"ShellHooks.ISINSTANCE", bool(ShellHooks()->ISINSTANCE)},
        {"ShellHooks.FACENAMES", bool(ShellHooks()->FACENAMES)},
        {"FontSampleFactory", bool(*STANDARDSHELLWINDOW::FONTSAMPLEFACTORY())},
        {"FontSampleSetter", bool(*STANDARDSHELLWINDOW::FONTSAMPLESET())},
        {"ScannerFactory", bool(*DLGIMAGES::SCANLINK::SCANNERFACTORY())},
        {"AdjustmentsDialog", bool(*AdjustmentsDialog())},
        {"SetChooser", bool(*SetChooser())},
        {"NewCopyNameAsker", bool(*BINGOSET::NEWNAMEASKER())},
        {"SetListingPrinter", bool(*BINGOSET::LISTINGPRINTER())},
        {"PicturePicker", bool(*BINGOBOX::PICTUREPICKER())},
        {"LayoutDialogs.CHOOSE", bool(LayoutDialogSeam()->CHOOSE)},
        {"LayoutDialogs.SAVENAME", bool(LayoutDialogSeam()->SAVENAME)},
        {"CallerClock", bool(*BINGOCALLER::CLOCK())},
        {"CallerPrintDevice", bool(*BINGOCALLER::PRINTDEVICE())},
    };
}

// The seams a source text makes: every SEAM<...> constructed under a name
// written out where it is made; UNNAMED: where one is made without.
struct SEAMSOURCES {
    QStringList NAMES;
    QStringList UNNAMED;
};

SEAMSOURCES SeamsDefinedIn(const QString& text, const QString& file)
{
    // A seam object: SEAM<type> name( or {, then its first argument.
    static const QRegularExpression made(QStringLiteral(R"re(\bSEAM\s*<[^;]*?>\s+\w+\s*[({]\s*("(\w+)")?)re"));
    SEAMSOURCES found;
    for (auto it = made.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.hasCaptured(2))
            found.NAMES << m.captured(2);
        else
            found.UNNAMED << QStringLiteral("%1 at %2").arg(file).arg(m.capturedStart());
    }
    return found;
}

// The seams every source under a folder makes.
SEAMSOURCES SeamsDefinedUnder(const QString& folder)
{
    SEAMSOURCES all;
    QDirIterator it(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            all.UNNAMED << path + QStringLiteral(" (unreadable)");
            continue;
        }
        const SEAMSOURCES found = SeamsDefinedIn(QString::fromUtf8(f.readAll()), path);
        all.NAMES << found.NAMES;
        all.UNNAMED << found.UNNAMED;
    }
    return all;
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

// A module calls its seams without asking whether something is plugged in:
// every function a seam holds is there at the module's default, and again
// after the reset.
TEST(Services, EverySeamHoldsARealDefault)
{
    for (const auto& [name, held] : EveryFunctionHeld())
        EXPECT_TRUE(held) << name << " is empty at its default";
    SERVICES::INSTALL();
    SERVICES::RESET();
    for (const auto& [name, held] : EveryFunctionHeld())
        EXPECT_TRUE(held) << name << " is empty after the reset";
}

// Every seam the program's sources make is one the services object lists,
// and each is listed once: the sources are read for the seams they define
// (a seam registers only when first used, so the seams made in this run
// alone would miss one that no test has touched yet).
TEST(Services, ListsEverySeamTheProgramMakes)
{
    QStringList listed;
    for (const SEAMCASE& s : EverySeam())
        listed << QString::fromLatin1(s.name);
    const SEAMSOURCES defined = SeamsDefinedUnder(QStringLiteral(CVD_SOURCE_DIR "/src"));
    EXPECT_TRUE(defined.UNNAMED.isEmpty()) << "seams made without their name written out: "
                                           << defined.UNNAMED.join(QStringLiteral(", ")).toStdString();
    ASSERT_FALSE(defined.NAMES.isEmpty()) << "no seam found under " << CVD_SOURCE_DIR "/src";
    for (const QString& name : defined.NAMES)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is made but not listed";
    for (const QString& name : listed) {
        EXPECT_EQ(defined.NAMES.count(name), 1) << name.toStdString() << " is listed but made "
                                                << defined.NAMES.count(name) << " times by the sources";
        EXPECT_EQ(listed.count(name), 1) << name.toStdString() << " is listed twice";
    }
    // What the sources define is what registers: each listed seam, once made,
    // is in the registry once.
    for (const SEAMCASE& s : EverySeam())
        s.plugged();   // makes the seam
    const QStringList made = SEAMREGISTRY::NAMES();
    for (const QString& name : made)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " is made but not listed";
    for (const QString& name : listed)
        EXPECT_EQ(made.count(name), 1) << name.toStdString();
}

// The reading of the sources finds a seam however its definition is laid
// out, and refuses one whose name is not written where it is made.
TEST(Services, TheSourcesAreReadForEverySeamTheyMake)
{
    struct CASE {
        const char* text;
        QStringList names;
        int unnamed;
    };
    const CASE cases[] = {
        {"SEAM<int>& Bound()\n{\n    static SEAM<int> seam(\"Bound\", 3);\n    return seam;\n}", {"Bound"}, 0},
        {"    static SEAM<std::function<void()>> action(\n        \"NoDisplayAction\", [] {});", {"NoDisplayAction"}, 0},
        {"static SEAM<SeamHook<void (*)(const char*)>> seam{\"Hook\", +[](const char*) {}};", {"Hook"}, 0},
        {"SEAM<std::map<int, int>> table(\"Table\");\nSEAM<QString> folder(\"Folder\");", {"Table", "Folder"}, 0},
        // Declarations and mentions make no seam.
        {"SEAM<int>& Bound();\nstatic SEAM<CLOCKFN>& CLOCK();\n// a SEAM<T> that its module declares", {}, 0},
        // A name kept in a variable cannot be checked against the list.
        {"static SEAM<int> seam(kName, 3);", {}, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        const SEAMSOURCES found = SeamsDefinedIn(QString::fromLatin1(c.text), QStringLiteral("x.cpp"));
        EXPECT_EQ(found.NAMES, c.names);
        EXPECT_EQ(found.UNNAMED.size(), c.unnamed);
    }
}

TEST(Services, InstallPlugsInTheProgramsServicesAndResetTakesThemOut)
{
    SERVICES::INSTALL();
    EXPECT_TRUE(Holds(ShellHooks()->CREATEBINGO, &OpenLayoutWindow));
    EXPECT_TRUE(Holds(ShellHooks()->CREATEBINGOSET, &OpenSetEditor));
    EXPECT_TRUE(Holds(ShellHooks()->CREATECALLER, &OpenCaller));
    EXPECT_TRUE(Holds(ShellHooks()->CREATEIMAGES, &OpenPictureLibrary));
    EXPECT_TRUE(Holds(*ErrorUi(), &ShowErrorBox));
    EXPECT_TRUE(Holds(*ErrorQuitAction(), &QuitClosingTables));
    EXPECT_TRUE(Holds(*WarningUi(), &ShowWarningBox));
    EXPECT_TRUE(Holds(*BusyWaitUi(), &SHOWWAITING));
    EXPECT_TRUE(bool(*NoDisplayAction()));
    // Without a main window the text format reads plainly and writes nothing.
    EXPECT_EQ(TextFormatHooks()->READ().NPTS, TEXTFORMAT().NPTS);
    TextFormatHooks()->WRITEALIGN(3);
    SERVICES::RESET();
    EXPECT_FALSE(Holds(ShellHooks()->CREATEBINGO, &OpenLayoutWindow));
    EXPECT_FALSE(Holds(*ErrorUi(), &ShowErrorBox));
    EXPECT_FALSE(Holds(*ErrorQuitAction(), &QuitClosingTables));
    EXPECT_FALSE(Holds(*WarningUi(), &ShowWarningBox));
}
