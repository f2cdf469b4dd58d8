/*
 * Builds a modeless help dialog whose HTML view fills the canvas above a button row, and handles
 * its four push buttons: contents, back, forward and close. The constructor makes the view once
 * and roots it at the help folder. SHOWENTRY maps an entry to its page through HelpEntryPage, and
 * RESIZE fits the view again after the base class resizes.
 */
#include "shell/helpwindow.h"

#include "platform/gui/htmlview.h"
#include "shell/core/helpcmds.h"

namespace {
// Height of the button row above the page, in pixels.
int ButtonRowHeight(const WINDOW* w) { return w->DIALOGUNITSTOPIXELS(QRect(0, 0, 4, 22)).height(); }
} // namespace

HELPDISPLAY::HELPDISPLAY(WINDOW* owner, const QString& folder)
    : DIALOGWINDOW(owner, QStringLiteral("HelpDisplay"), false)
{
    CAPTION(QStringLiteral("Calloverdyne Help"));
    const QRect canvas = CANVASAREA();
    const int row = ButtonRowHeight(this);
    // A 4-pixel margin is kept on each side; a 400x300 canvas with a 30-pixel row gives a 392x266
    // view.
    view_ = new HTMLVIEW(this, 100, QStringLiteral("HTMLVIEW1"), QPoint(4, 4),
                         QSize(canvas.width() - 8, canvas.height() - row - 4));
    view_->ROOTFOLDER(folder);
}

bool HELPDISPLAY::SHOWENTRY(const QString& entry)
{
    return view_ && view_->SHOWPAGE(HelpEntryPage(entry));
}

void HELPDISPLAY::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    // Names are compared upper-cased, so the button names' case does not matter.
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        SHOWENTRY(QStringLiteral("Contents"));
    else if (name == QLatin1String("PUSHBUTTON2") && view_)
        view_->BACK();
    else if (name == QLatin1String("PUSHBUTTON3") && view_)
        view_->FORWARD();
    else if (name == QLatin1String("PUSHBUTTON4"))
        ENDWINDOW();
}

void HELPDISPLAY::RESIZE()
{
    DIALOGWINDOW::RESIZE();
    if (!view_)
        return;
    const QRect canvas = CANVASAREA();
    view_->ORIGIN(QPoint(4, 4));
    // The floor of 10 keeps the size positive when shrunk: a 30-pixel-high canvas with a 30-pixel
    // row gives 10, not -4.
    view_->SIZE(QSize(qMax(10, canvas.width() - 8), qMax(10, canvas.height() - ButtonRowHeight(this) - 4)));
}

void HELPDISPLAY::CLOSE()
{
    DIALOGWINDOW::CLOSE();
    DESTROY();
}
