/*
 * Edits a rotatable-text field's text in a modal dialog. The constructor fills the multi-line box
 * with the trimmed text, with LF-separated lines, and focuses it. OK stores the box's trimmed text
 * in CTEXT and ends the dialog with 1; Cancel ends it with 0.
 */
#include "fields/rotatedialog.h"

#include "layout/descriptor.h"

EDITDESC1::EDITDESC1(WINDOW* owner, const QString& text) : DIALOGWINDOW(owner, QStringLiteral("EditDesc1"), true)
{
    POSTINIT(text);
}

void EDITDESC1::POSTINIT(const QString& text)
{
    CTEXT = text;
    if (CONTROL* edit = CONTROLBYNAME(QStringLiteral("MULTILINEEDIT1"))) {
        QString shown = TrimBlanks(text);
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        edit->TEXTVALUE(shown);
        edit->SETFOCUS();
    }
}

void EDITDESC1::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        CONTROL* edit = CONTROLBYNAME(QStringLiteral("MULTILINEEDIT1"));
        QString typed = edit ? edit->TEXTVALUE() : QString();
        // Folding CR LF and lone CR into LF before widening every LF keeps breaks from doubling,
        // so "a\rb\r\nc" becomes "a\r\nb\r\nc".
        typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        typed.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        CTEXT = TrimBlanks(typed);
        ENDDIALOG(1);
    } else if (name == QLatin1String("PUSHBUTTON2")) {
        ENDDIALOG(0);
    }
}
