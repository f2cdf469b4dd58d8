/*
 * Builds the shell's small dialogs on DIALOGWINDOW and DATAWINDOW, each naming its template.
 * Button handlers run the base class's handling first, then compare the uppercased control name to
 * choose how the dialog ends. The Preferences dialog loads the four logical setting copies into
 * its radio buttons and check boxes when built. On Update it moves them back and stores them
 * through WriteSysSettings.
 */
#include "shell/dialogs.h"

#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "shell/core/settings.h"

// ---------------------------------------------------------------------------

SETFILES::SETFILES(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("SetFiles"), true)
{
    CAPTION(QStringLiteral("WARNING!!!"));
}

void SETFILES::BUTTONCLICK(const CONTROLEVENT& e)
{
    // After the base handling, PUSHBUTTON1 ends with 2 (keep) and PUSHBUTTON2 ends with 1
    // (discard). Any other button leaves the dialog open.
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        ENDDIALOG(2);
    else if (name == QLatin1String("PUSHBUTTON2"))
        ENDDIALOG(1);
}

// ---------------------------------------------------------------------------

SYSSETDLG::SYSSETDLG(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("SysSetDlg"), true)
{
    CAPTION(QStringLiteral("Preferences"));
}

namespace {
template <class T> T* Named(const WINDOW* w, const char* name)
{
    return w->CONTROLNAMED<T>(QString::fromLatin1(name));
}

// The off button is cleared before the on button is pressed, so the pair ends with the on button
// pressed even where the template does not group them. A control that is not found is skipped.
void Press(const WINDOW* w, const char* on, const char* off)
{
    if (auto* b = Named<RADIOBUTTON>(w, off))
        b->PRESSED(false);
    if (auto* b = Named<RADIOBUTTON>(w, on))
        b->PRESSED(true);
}

bool Pressed(const WINDOW* w, const char* name)
{
    // A missing control counts as not pressed, as it does in Ticked.
    auto* b = Named<RADIOBUTTON>(w, name);
    return b && b->PRESSED();
}

void Tick(const WINDOW* w, const char* name, bool on)
{
    if (auto* c = Named<CHECKBOX>(w, name))
        c->CHECKED(on);
}

bool Ticked(const WINDOW* w, const char* name)
{
    auto* c = Named<CHECKBOX>(w, name);
    return c && c->CHECKED();
}
} // namespace

SYSSET::SYSSET(WINDOW* owner) : SYSSETDLG(owner)
{
    // RADIOBUTTON1 and RADIOBUTTON3 stand for true; RADIOBUTTON2 and RADIOBUTTON4 stand for false.
    if (LPMFEDGE)
        Press(this, "RADIOBUTTON1", "RADIOBUTTON2");
    else
        Press(this, "RADIOBUTTON2", "RADIOBUTTON1");
    if (LRITEDGE)
        Press(this, "RADIOBUTTON3", "RADIOBUTTON4");
    else
        Press(this, "RADIOBUTTON4", "RADIOBUTTON3");
    Tick(this, "CHECKBOX1", LPSETSIZ);
    Tick(this, "CHECKBOX2", LPJSPOOL);
}

void SYSSET::BUTTONCLICK(const CONTROLEVENT& e)
{
    SYSSETDLG::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    // Update stores the settings and ends with 1. PUSHBUTTON3 only resets the controls and keeps
    // the dialog open. PUSHBUTTON2 ends with 0 and writes nothing.
    if (name == QLatin1String("PUSHBUTTON1")) {
        UPDATE();
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON3")) {
        RESETDEFAULTS();
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}

void SYSSET::UPDATE()
{
    const ERRORFRAME frame(QStringLiteral("SYSSET:UPDATE"));
    // The copies take the new values first: they hold until the program ends
    // whatever happens to the file.
    if (Pressed(this, "RADIOBUTTON1"))
        LPMFEDGE = true;
    else if (Pressed(this, "RADIOBUTTON2"))
        LPMFEDGE = false;
    // When neither button of a pair is pressed, its copy keeps its value. A missing check box sets
    // its copy to false.
    if (Pressed(this, "RADIOBUTTON3"))
        LRITEDGE = true;
    else if (Pressed(this, "RADIOBUTTON4"))
        LRITEDGE = false;
    LPSETSIZ = Ticked(this, "CHECKBOX1");
    LPJSPOOL = Ticked(this, "CHECKBOX2");
    const SettingsWrite written = WriteSysSettings();
    // Stored and Appended show no box. The copies keep the new values whichever outcome comes
    // back.
    if (written == SettingsWrite::NotStored)
        WARNINGBOX(this, QStringLiteral("Settings not stored"),
                   QStringLiteral("The settings apply until the program ends, but sysset.dbf could not be written."));
    else if (written == SettingsWrite::NotProven)
        WARNINGBOX(this, QStringLiteral("Settings not proven"),
                   QStringLiteral("The settings apply until the program ends. They were written to sysset.dbf, but "
                                  "it could not be flushed to the disk: it may hold the new settings or the old "
                                  "ones."));
}

void SYSSET::RESETDEFAULTS()
{
    // These are the defaults taken for a new data folder: true, true, false, false. Only the
    // controls change; the copies and sysset.dbf change only when Update is pressed.
    Press(this, "RADIOBUTTON1", "RADIOBUTTON2");
    Press(this, "RADIOBUTTON3", "RADIOBUTTON4");
    Tick(this, "CHECKBOX1", false);
    Tick(this, "CHECKBOX2", false);
    WARNINGBOX(this, QStringLiteral("Settings returned to original values"),
               QStringLiteral("To permanently save these default settings, press 'Update'"));
}

// ---------------------------------------------------------------------------

HELPABOUT::HELPABOUT(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("HelpAbout"), true)
{
    CAPTION(QStringLiteral("About Calloverdyne"));
    registerCommand(QStringLiteral("PUSHBUTTON1"), &HELPABOUT::PUSHBUTTON1);
    if (auto* version = CONTROLNAMED<CONTROL>(QStringLiteral("FIXEDTEXT4")))
        version->TEXTVALUE(VERSIONTEXT());
}

QString HELPABOUT::VERSIONTEXT()
{
    // The product version loses its outer blanks, so " x " shows as "(Version x)".
    return QStringLiteral("(Version ") + ProductVersion().trimmed() + QLatin1Char(')');
}

void HELPABOUT::PUSHBUTTON1() { ENDDIALOG(1); }

// ---------------------------------------------------------------------------

SPLASHSCREEN::SPLASHSCREEN(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("SplashScreen"), false)
{
    CAPTION(QStringLiteral("The Thornwick"));
}

void SPLASHSCREEN::SHOW()
{
    DIALOGWINDOW::SHOW();
    TOPMOST(true);
}

// The first timer tick destroys the splash window.
void SPLASHSCREEN::TIMER() { DESTROY(); }

// ---------------------------------------------------------------------------

TSIZE::TSIZE(WINDOW* owner, const QString& bitmapName)
    : DIALOGWINDOW(owner, QStringLiteral("TSize"), false), bitmap_(bitmapName)
{
    // The preview takes its bitmap's size, not the template's; the picture
    // is placed once the window has that size, so that it fills it.
    const QSize size = BITMAPSIZE(bitmapName);
    // When BITMAPSIZE gives no valid size, the window keeps its template's size.
    if (size.isValid())
        SIZE(size);
    // picture_ owns the bitmap control (id 100), placed at the window's top-left corner.
    picture_ = MAKEOWNED<FIXEDBITMAP>(this, 100, QStringLiteral("PREVIEW"), QPoint(0, 0), size, bitmapName);
}

// ---------------------------------------------------------------------------

DLGREFCAL::DLGREFCAL(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("DlgRefCal"), false)
{
    CAPTION(QStringLiteral("Calendar Reference"));
}

void DLGREFCAL::CLOSE()
{
    // Destroying the window right after the base close means each opening makes a new window.
    DIALOGWINDOW::CLOSE();
    DESTROY();
}

// ---------------------------------------------------------------------------

MHOLD::MHOLD(WINDOW* owner, int controlId) : DATAWINDOW(owner, QStringLiteral("MHold"), controlId)
{
    CAPTION(QStringLiteral("DataWindow Caption"));
    HIDE();
}

// ---------------------------------------------------------------------------

void RegisterShellDialogClasses()
{
    // Only HELPABOUT is registered. Each call of its factory makes a new About box over the given
    // owner.
    REGISTERDIALOGCLASS(QStringLiteral("HELPABOUT"), [](WINDOW* owner) -> DIALOGWINDOW* { return new HELPABOUT(owner); });
}
