// The layout window's text formatting: paragraph alignment, bold, italic,
// underline, colour, face and size of the selection in the rich-text field
// being edited, in step with the main window's current text format and its
// tool-bar buttons. Every change of a field's format marks the layout changed.
#include "editor/bingo.h"

#include "fields/richformat.h"
#include "render/font_dialog.h"
#include "render/rich_field.h"

namespace {

// Copies the shell's current text format into a TEXTFORMAT value, so the format helpers work on a
// plain value and never on the shell itself.
TEXTFORMAT CurrentOf(const STANDARDSHELLWINDOW& s)
{
    TEXTFORMAT f;
    f.SFACE = s.SFACE;
    f.NPTS = s.NPTS;
    f.LBOLD = s.LBOLD;
    f.LITALIC = s.LITALIC;
    f.LUNDERLINE = s.LUNDERLINE;
    f.NRED = s.NRED;
    f.NGREEN = s.NGREEN;
    f.NBLUE = s.NBLUE;
    f.NALIGN = s.NALIGN;
    return f;
}

// Writes back every field except NALIGN, so a font choice never moves the alignment buttons; only
// alignText sets the alignment.
void SetCurrent(STANDARDSHELLWINDOW& s, const TEXTFORMAT& f)
{
    s.SFACE = f.SFACE;
    s.NPTS = f.NPTS;
    s.LBOLD = f.LBOLD;
    s.LITALIC = f.LITALIC;
    s.LUNDERLINE = f.LUNDERLINE;
    s.NRED = f.NRED;
    s.NGREEN = f.NGREEN;
    s.NBLUE = f.NBLUE;
}

} // namespace

// Null when nothing is selected or the selected field is not a MULTIRICH.
CONTROL* BINGO::SELECTEDRICHEDIT() const
{
    return dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET());
}

void BINGO::RTFSETFONT(CONTROL* field, int attribute)
{
    auto* rich = dynamic_cast<RICHEDIT20*>(field);
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    if (!rich || !shell)
        return;
    // AttributeFormat builds a character format for the one attribute from the shell's current
    // format; a zero mask means there is nothing to apply, so neither the field nor the change
    // flag is touched.
    const CHARFORMAT cf = AttributeFormat(attribute, CurrentOf(*shell));
    if (cf.dwMask == 0)
        return;
    // With SCF_WORD, an empty selection formats the word at the caret, so a caret inside a word
    // still takes the attribute.
    rich->SETCHARFORMAT(cf, SCF_SELECTION | SCF_WORD);
    edit_.LCHANGE = true;
}

void BINGO::alignText(int pfa)
{
    // The pressed button follows the alignment given; the field reports its
    // own alignment again when the caret next moves.
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET());
    if (shell) {
        // With no rich field selected the alignment resets to 0, so no alignment button stays
        // pressed for a field that is not there.
        shell->NALIGN = rich ? pfa : 0;
        shell->SETALIGNMENT();
    }
    if (!rich)
        return;
    edit_.LCHANGE = true;
    rich->ALIGNMENT(pfa);
    rich->SETFOCUS();
}

void BINGO::TEXTLEFT() { alignText(PFA_LEFT); }
void BINGO::TEXTCENTER() { alignText(PFA_CENTER); }
void BINGO::TEXTRIGHT() { alignText(PFA_RIGHT); }
void BINGO::TEXTJUSTIFY() { alignText(PFA_JUSTIFY); }

void BINGO::toggleStyle(bool STANDARDSHELLWINDOW::*flag, int attribute)
{
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    if (!shell)
        return;
    // The flag is flipped through the member pointer before SETFONTINFO and CHECKFONT run, so both
    // see the new value; for example, FONTBOLD turns LBOLD from false to true and then passes
    // ATTRBOLD.
    shell->*flag = !(shell->*flag);
    shell->SETFONTINFO();
    shell->CHECKFONT(attribute);
}

void BINGO::FONTBOLD() { toggleStyle(&STANDARDSHELLWINDOW::LBOLD, ATTRBOLD); }
void BINGO::FONTITALIC() { toggleStyle(&STANDARDSHELLWINDOW::LITALIC, ATTRITALIC); }
void BINGO::FONTUNDERLINE() { toggleStyle(&STANDARDSHELLWINDOW::LUNDERLINE, ATTRUNDERLINE); }

void BINGO::FONTCOLOR()
{
    // The dialog opens at the current format's colour, not the selection's.
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    if (!shell)
        return;
    // The components go in as the current values and come back changed only when the dialog
    // returns true; on a cancel the shell keeps its colour.
    int r = shell->NRED, g = shell->NGREEN, b = shell->NBLUE;
    if (!COLORDIALOG(this, r, g, b))
        return;
    shell->NRED = r;
    shell->NGREEN = g;
    shell->NBLUE = b;
    shell->CHECKFONT(ATTRCOLOR);
}

void BINGO::SELECTFONT()
{
    if (auto* rich = dynamic_cast<MULTIRICH*>(edit_.OSELEDIT.GET()))
        RTFSELECTFONT(rich);
}

void BINGO::RTFSELECTFONT(CONTROL* field)
{
    auto* rich = dynamic_cast<RICHEDIT20*>(field);
    if (!rich)
        return;
    // Unlike FONTCOLOR, the dialog is seeded from the selection's own character format.
    const RICHFONTCHOICE shown = FontChoiceOf(rich->GETCHARFORMAT(true));
    OWNED<NEWGETFONT> dlg = MAKEOWNED<NEWGETFONT>(this);
    NEWGETFONT* d = dlg.GET();
    d->CFACE = shown.CFACE;
    d->NSIZE = shown.NSIZE;
    d->NSTYLE = shown.NSTYLE;
    d->LULIN = shown.LULIN;
    d->LSTKO = shown.LSTKO;
    d->NRED = shown.NRED;
    d->NGREEN = shown.NGREEN;
    d->NBLUE = shown.NBLUE;
    d->SETVALUES();
    d->SHOW();
    // Any result other than 1 counts as a cancel, and nothing changes.
    if (d->RESULT() != 1)
        return;
    RICHFONTCHOICE chosen;
    chosen.CFACE = d->CFACE;
    chosen.NSTYLE = d->NSTYLE;
    chosen.NSIZE = d->NSIZE;
    chosen.LULIN = d->LULIN;
    chosen.LSTKO = d->LSTKO;
    chosen.NRED = d->NRED;
    chosen.NGREEN = d->NGREEN;
    chosen.NBLUE = d->NBLUE;
    chosen.LCFACE = d->LCFACE;
    chosen.LCSTYLE = d->LCSTYLE;
    chosen.LCSIZE = d->LCSIZE;
    chosen.LCULIN = d->LCULIN;
    chosen.LCSTKO = d->LCSTKO;
    chosen.LCCOLOR = d->LCCOLOR;
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        // The shell's current format is updated before the mask check, so it follows the dialog
        // even when no character format results for the field.
        SetCurrent(*shell, CurrentAfterChoice(CurrentOf(*shell), chosen));
        shell->SETFONTINFO();
    }
    const CHARFORMAT cf = FontChoiceFormat(chosen);
    // A zero mask leaves the selection and the change flag as they were.
    if (cf.dwMask == 0)
        return;
    rich->SETCHARFORMAT(cf, SCF_SELECTION | SCF_WORD);
    edit_.LCHANGE = true;
}
