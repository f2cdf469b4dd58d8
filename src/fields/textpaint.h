// Drawing a turned text of a rotatable-text or number field on the card
// canvas: the font of a FONTSPEC turned by an escapement, the text colour
// from the FONTSPEC's columns 43-51.
#pragma once

#include <QString>

class DC;

// Selects the turned font and the FONTSPEC's colour into the surface for the
// life of the object, and puts the surface back afterwards.
class TURNEDTEXT {
public:
    TURNEDTEXT(DC& dc, const QString& fontSpec, int escapement);
    ~TURNEDTEXT();
    TURNEDTEXT(const TURNEDTEXT&) = delete;
    TURNEDTEXT& operator=(const TURNEDTEXT&) = delete;
    // Extent of a text along and across the line.
    int LENGTH(const QString& text) const;
    int HEIGHT(const QString& text) const;
    void OUT(int x, int y, const QString& text);

private:
    DC& dc_;
    int saved_ = 0;
};
