/*
 * Wraps a DC for turned text. The constructor saves the DC's state, then selects a transparent
 * background, top-left alignment, the FONTSPEC's colour and a font turned by the escapement. The
 * destructor restores the saved state, undoing all four settings.
 */
#include "fields/textpaint.h"

#include "platform/draw/draw.h"
#include "render/fonts.h"

TURNEDTEXT::TURNEDTEXT(DC& dc, const QString& fontSpec, int escapement) : dc_(dc)
{
    saved_ = dc_.SaveDC();
    dc_.SetBkMode(TRANSPARENT);
    dc_.SetTextAlign(TA_LEFT | TA_TOP);
    dc_.SetTextColor(FontSpecColour(fontSpec));
    dc_.SelectFont(ROTFONT(fontSpec, escapement, SCREENLOGPIXELS, 1));
}

TURNEDTEXT::~TURNEDTEXT()
{
    dc_.RestoreDC(saved_);
}

int TURNEDTEXT::LENGTH(const QString& text) const
{
    return dc_.GetTextExtent(text).width();
}

int TURNEDTEXT::HEIGHT(const QString& text) const
{
    return dc_.GetTextExtent(text).height();
}

void TURNEDTEXT::OUT(int x, int y, const QString& text)
{
    dc_.TextOut(x, y, text);
}
