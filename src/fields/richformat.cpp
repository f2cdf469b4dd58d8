/*
 * Converts among three forms of the same character attributes: the main window's TEXTFORMAT, the
 * font dialog's RICHFONTCHOICE, and the CHARFORMAT record a rich-text field takes. Each record
 * sets dwMask only for the attributes it writes.
 */
#include "fields/richformat.h"

CHARFORMAT AttributeFormat(int code, const TEXTFORMAT& f)
{
    CHARFORMAT cf;
    switch (code) {
    // Face names are cut to their first 31 characters.
    case ATTRFACE: cf.dwMask = CFM_FACE; cf.szFaceName = f.SFACE.left(31); break;
    // Points become twips: 12 points gives a yHeight of 240.
    case ATTRSIZE: cf.dwMask = CFM_SIZE; cf.yHeight = f.NPTS * 20; break;
    case ATTRCOLOR: cf.dwMask = CFM_COLOR; cf.crTextColor = RGBCOLOR(f.NRED, f.NGREEN, f.NBLUE); break;
    case ATTRBOLD: cf.dwMask = CFM_BOLD; cf.dwEffects = f.LBOLD ? unsigned(CFE_BOLD) : 0u; break;
    case ATTRITALIC: cf.dwMask = CFM_ITALIC; cf.dwEffects = f.LITALIC ? unsigned(CFE_ITALIC) : 0u; break;
    case ATTRUNDERLINE: cf.dwMask = CFM_UNDERLINE; cf.dwEffects = f.LUNDERLINE ? unsigned(CFE_UNDERLINE) : 0u; break;
    default: break;
    }
    return cf;
}

RICHFONTCHOICE FontChoiceOf(const CHARFORMAT& s)
{
    RICHFONTCHOICE c;
    c.CFACE = s.szFaceName;
    // Twips go back to whole points, dropping any remainder: 250 gives 12.
    c.NSIZE = s.yHeight / 20;
    const bool bold = s.dwEffects & CFE_BOLD, italic = s.dwEffects & CFE_ITALIC;
    // Both bold and italic give 4, bold alone 3, italic alone 2, neither 1.
    c.NSTYLE = bold && italic ? 4 : bold ? 3 : italic ? 2 : 1;
    c.LULIN = s.dwEffects & CFE_UNDERLINE;
    c.LSTKO = s.dwEffects & CFE_STRIKEOUT;
    // Red is the lowest byte of the colour, green the next and blue the third: 0x00FF0000 reads as
    // blue 255.
    c.NRED = int(s.crTextColor & 0xFF);
    c.NGREEN = int((s.crTextColor >> 8) & 0xFF);
    c.NBLUE = int((s.crTextColor >> 16) & 0xFF);
    return c;
}

CHARFORMAT FontChoiceFormat(const RICHFONTCHOICE& c)
{
    CHARFORMAT cf;
    if (c.LCFACE) {
        cf.dwMask |= CFM_FACE;
        cf.szFaceName = c.CFACE.left(31);
    }
    if (c.LCSTYLE) {
        // Both flags are in the mask, so style 1 writes regular and clears bold and italic.
        cf.dwMask |= CFM_BOLD | CFM_ITALIC;
        if (c.NSTYLE == 3 || c.NSTYLE == 4)
            cf.dwEffects |= CFE_BOLD;
        if (c.NSTYLE == 2 || c.NSTYLE == 4)
            cf.dwEffects |= CFE_ITALIC;
    }
    if (c.LCSIZE) {
        cf.dwMask |= CFM_SIZE;
        cf.yHeight = c.NSIZE * 20;
    }
    if (c.LCULIN) {
        cf.dwMask |= CFM_UNDERLINE;
        if (c.LULIN)
            cf.dwEffects |= CFE_UNDERLINE;
    }
    if (c.LCSTKO) {
        cf.dwMask |= CFM_STRIKEOUT;
        if (c.LSTKO)
            cf.dwEffects |= CFE_STRIKEOUT;
    }
    if (c.LCCOLOR) {
        cf.dwMask |= CFM_COLOR;
        cf.crTextColor = RGBCOLOR(c.NRED, c.NGREEN, c.NBLUE);
    }
    return cf;
}

TEXTFORMAT CurrentAfterChoice(TEXTFORMAT f, const RICHFONTCHOICE& c)
{
    // Every dialog value is copied whether touched or not; strikeout is not carried over.
    f.SFACE = c.CFACE;
    f.NPTS = c.NSIZE;
    f.LBOLD = c.NSTYLE == 3 || c.NSTYLE == 4;
    f.LITALIC = c.NSTYLE == 2 || c.NSTYLE == 4;
    f.LUNDERLINE = c.LULIN;
    f.NRED = c.NRED;
    f.NGREEN = c.NGREEN;
    f.NBLUE = c.NBLUE;
    return f;
}
