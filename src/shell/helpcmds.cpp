// The main window's help, web, quick-help and file commands.
#include "platform/files/files.h"
#include "platform/sys/shellopen.h"
#include "shell/browse.h"
#include "shell/core/helpcmds.h"
#include "shell/helpwindow.h"
#include "shell/quickhelp.h"
#include "shell/shellwindow.h"
#include "platform/gui/htmlview.h"

#include "platform/disk/stream.h"

namespace {

// Tells an opening that failed (the opener missing, or ended in an error) in
// a warning owned by the main window while it is there: what was to be
// opened, the address or file, and the cause.
OpenFailed TellFailedOpening(STANDARDSHELLWINDOW* window, const QString& title, const QString& what,
                             const QString& target)
{
    const WEAK<STANDARDSHELLWINDOW> owner(window);
    return [owner, title, what, target](const QString& why) {
        WARNINGBOX(owner.GET(), title, OpenFailedMessage(what, target, why));
    };
}

} // namespace

void STANDARDSHELLWINDOW::registerHelpCommands()
{
    registerCommand(QStringLiteral("HELPCONTENTS"), &STANDARDSHELLWINDOW::HELPCONTENTS);
    registerCommand(QStringLiteral("HELPUSINGHELP"), &STANDARDSHELLWINDOW::HELPUSINGHELP);
    registerCommand(QStringLiteral("HELPINDEX"), &STANDARDSHELLWINDOW::HELPINDEX);
    registerCommand(QStringLiteral("HELPPDF"), &STANDARDSHELLWINDOW::HELPPDF);
    registerCommand(QStringLiteral("HELPQUICKHELP"), &STANDARDSHELLWINDOW::HELPQUICKHELP);
    registerCommand(QStringLiteral("OPENQUICKHELP"), &STANDARDSHELLWINDOW::OPENQUICKHELP);
    registerCommand(QStringLiteral("MAINQUICKHELP"), &STANDARDSHELLWINDOW::MAINQUICKHELP);
    registerCommand(QStringLiteral("VIEWIMAGES"), &STANDARDSHELLWINDOW::VIEWIMAGES);
    registerCommand(QStringLiteral("FILEOPEN"), &STANDARDSHELLWINDOW::FILEOPEN);
    for (const QString& command : WebCommands())
        addCommand(command, [this, command] { WEBPAGE(command); });
    addCommand(QStringLiteral("SAVEDATAFILES"), [this] { SAVEDATAFILES(); });
    addCommand(QStringLiteral("GETDATAFILES"), [this] { GETDATAFILES(); });
}

// ---------------------------------------------------------------------------
// Help

void STANDARDSHELLWINDOW::bindHelp()
{
    // Only a help folder shown to have no contents page is left unbound; a
    // page that cannot be looked at now is looked at again, and told, when
    // it is asked for.
    const QString entry = HelpFolderName() + QLatin1Char('\\') + HelpEntryPage(QStringLiteral("Contents"));
    HELPFILE(FileThere(entry).isNo() ? QString() : HelpFolderName());
}

void STANDARDSHELLWINDOW::showHelpEntry(const QString& entry)
{
    // A page that is missing or is no HTML page is told by name, once per
    // command, and shown neither as an empty window nor as garbled text.
    const QString page = HelpFolderName() + QLatin1Char('\\') + HelpEntryPage(entry);
    QString why;
    const DiskAnswer there = HELPFILE().isEmpty() ? DiskAnswer::no() : FileThere(page);
    if (there.unknown()) {
        why = QStringLiteral("the file cannot be read (%1)").arg(there.why);
    } else if (there.isNo()) {
        why = QStringLiteral("the file is missing");
    } else {
        disk::Stream f(ResolvePath(page));
        if (!f.open(QIODevice::ReadOnly).isYes())
            why = QStringLiteral("the file cannot be read (%1)").arg(f.cause());
        else if (const disk::Bytes read = f.read(HtmlViewMaxFileBytes); !read.isYes())
            why = QStringLiteral("the file cannot be read (%1)").arg(f.cause());
        else
            why = HelpPageFault(read.bytes);
    }
    if (!why.isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Help"), PageFaultMessage(QStringLiteral("help page"), page, why));
        return;
    }
    auto* help = OHELP.AS<HELPDISPLAY>();
    if (!help) {
        // Modeless: it frees itself when the user closes it.
        help = MAKEOWNED<HELPDISPLAY>(this, ResolvePath(HELPFILE())).DETACH();
        OHELP = help;
    }
    help->SHOWENTRY(entry);
    help->SHOW();
    help->RAISE();
}

void STANDARDSHELLWINDOW::HELPCONTENTS() { showHelpEntry(QStringLiteral("Contents")); }
void STANDARDSHELLWINDOW::HELPUSINGHELP() { showHelpEntry(QStringLiteral("HelpOnHelp")); }

void STANDARDSHELLWINDOW::HELPINDEX() { openManual(QStringLiteral("cvd_manual.pdf")); }
void STANDARDSHELLWINDOW::HELPPDF() { openManual(QStringLiteral("cvd_user_manual.pdf")); }

void STANDARDSHELLWINDOW::openManual(const QString& name)
{
    // A manual that is not there is not offered; one that cannot be looked
    // at is told.
    const QString manual = DataFolder() + name;
    const DiskAnswer there = FileThere(manual);
    if (there.unknown())
        TellFailedOpening(this, QStringLiteral("Manual not opened"), QStringLiteral("manual"), manual)(there.why);
    if (!there.isYes())
        return;
    const QString file = ResolvePath(manual);
    OpenPdfFile(file, TellFailedOpening(this, QStringLiteral("Manual not opened"), QStringLiteral("manual"), file));
}

// ---------------------------------------------------------------------------
// Web pages

void STANDARDSHELLWINDOW::WEBPAGE(const QString& command)
{
    QString why;
    const QString address = WebPageAddress(command, QStringLiteral("webpages.ini"), &why);
    if (!why.isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Web page not opened"),
                   QStringLiteral("The web addresses (webpages.ini in the data folder) cannot be read: ") + why);
        return;
    }
    if (address.isEmpty()) {
        INFOBOX(this, QStringLiteral("Web page not set"),
                QStringLiteral("No address is set for this page. Its address can be set in webpages.ini in the "
                               "data folder."));
        return;
    }
    if (CheckWebAddress(address).isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Web page not opened"),
                   QStringLiteral("The address set for this page is not a web address (http or https): ") + address);
        return;
    }
    // The desktop's opener shows the page; the program does not wait for it.
    // An opener that is missing or ends in an error is told.
    OpenWebAddress(address,
                   TellFailedOpening(this, QStringLiteral("Web page not opened"), QStringLiteral("web page"), address));
}

void STANDARDSHELLWINDOW::WEBFAQS() { WEBPAGE(QStringLiteral("WEBFAQS")); }
void STANDARDSHELLWINDOW::WEB1() { WEBPAGE(QStringLiteral("WEB1")); }
void STANDARDSHELLWINDOW::WEB3() { WEBPAGE(QStringLiteral("WEB3")); }
void STANDARDSHELLWINDOW::WEB4() { WEBPAGE(QStringLiteral("WEB4")); }
void STANDARDSHELLWINDOW::WEB5() { WEBPAGE(QStringLiteral("WEB5")); }

// ---------------------------------------------------------------------------
// Quick help and pictures

void STANDARDSHELLWINDOW::HELPQUICKHELP()
{
    QUICKHELP::SHOWPAGE(this, QStringLiteral("qhfiles\\QH1.rtf"), QStringLiteral("Quick help"));
}

void STANDARDSHELLWINDOW::OPENQUICKHELP()
{
    WINDOW* active = OACTIVE.GET();
    if (active && active->HASCOMMAND(QStringLiteral("QUICKHELP")))
        active->RUNCOMMAND(QStringLiteral("QUICKHELP"));
}

void STANDARDSHELLWINDOW::MAINQUICKHELP() {}

void STANDARDSHELLWINDOW::VIEWIMAGES()
{
    const auto& create = ShellHooks()->CREATEIMAGES;
    // Modal: shown, then ended and freed here.
    const OWNED<DIALOGWINDOW> manager(create(this));
    if (DIALOGWINDOW* w = manager.GET())
        w->SHOW();
}

// ---------------------------------------------------------------------------
// Table browse windows

void STANDARDSHELLWINDOW::FILEOPEN()
{
    const QString file = OPENFILEDIALOG(this, QStringLiteral("Open"), DataFolder(),
                                        {QStringLiteral("dBASE tables (*.dbf)"), QStringLiteral("All files (*)")});
    if (!file.isEmpty())
        DOOPENFILE(file, false);
}

void STANDARDSHELLWINDOW::DROP(const QStringList& files)
{
    // A dropped name that cannot be looked at is opened all the same: its
    // opening fails and tells why.
    for (const QString& f : files)
        if (!FileThere(f).isNo())
            DOOPENFILE(f);
}

STDDATAWINDOW* STANDARDSHELLWINDOW::DOOPENFILE(const QString& cFile, bool lReadOnly)
{
    if (IsDbfFileName(cFile))
        return NEWDATAWINDOW(cFile, lReadOnly);
    TEXTBOX(this, QStringLiteral("File Open Error"), NotDbfMessage(cFile), BUTTONOKAY, BOXICONNONE);
    return nullptr;
}

STDDATAWINDOW* STANDARDSHELLWINDOW::NEWDATAWINDOW(const QString& cFile, bool lReadOnly)
{
    auto made = MAKEOWNED<STDDATAWINDOW>(this, cFile, lReadOnly);
    // A table that did not open: the table engine has reported why, and no
    // empty window stays.
    if (!made->USED())
        return nullptr;
    // The window frees itself once it is closed.
    STDDATAWINDOW* w = made.DETACH();
    w->VIEWAS_FORMVIEW();
    w->SHOW();
    listChild(w);
    return w;
}
