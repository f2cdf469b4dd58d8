// The picture controls of a layout: ACONTROL shows one picture file in a box
// (image objects, the background image, the set editor's and the caller's
// pictures); TCONTROL shows a frame picture whose transparency key colour
// lets the layout beneath show through. GETZOOMWIDTH and GETZOOMHEIGHT give
// the size a control's picture is drawn at when fitted into its box.
#pragma once

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

#include <QString>

class LAYOUTOWNER;
class METAFILE;

// The picture object of a picture control: a picture loaded from a file,
// turned by whole degrees, drawn stretched into any surface.
class IMAGEOBJECT {
public:
    // Loads the file unturned; false (and no picture) when it does not decode.
    bool LOAD(const QString& file);
    // Turns the loaded picture counter-clockwise by whole degrees (from the
    // picture as loaded, so turns do not add up).
    void ROTATEDEG(int degrees);
    int ROTATION() const { return degrees_; }
    // Drawn through the drawing layer either way; kept for the callers that
    // switch it around drawing into another surface.
    void GDIUSE(bool on) { gdi_ = on; }
    bool GDIUSE() const { return gdi_; }
    bool DRAW(DC& dc, int x, int y, int w, int h) const;
    bool ISNULL() const { return shown_.IsNull(); }
    int WIDTH() const { return shown_.Width(); }
    int HEIGHT() const { return shown_.Height(); }

private:
    PICTURE loaded_, shown_;
    int degrees_ = 0;
    bool gdi_ = true;
};

class ACONTROL : public CUSTOMCONTROL {
public:
    // The layout window passes the id 4100 + slot.
    ACONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0, bool dataAware = false);
    // Built by a dialog from its template's custom-control line (class
    // "ACONTROL"); rectYDown in the dialog's pixels, y down.
    ACONTROL(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown);

    QString CFILENAME;

    QString FILENAME() const { return CFILENAME; }
    // Loads the file when it exists, else its bare name in the data folder's
    // "assets\"; returns the path in use, or "" (nothing changed).
    QString FILENAME(const QString& path);
    bool IMAGEFIT() const { return fit_; }
    void IMAGEFIT(bool fit);
    int IMAGEWIDTH() const { return image_.WIDTH(); }
    int IMAGEHEIGHT() const { return image_.HEIGHT(); }
    IMAGEOBJECT& IMAGE() { return image_; }
    const IMAGEOBJECT& IMAGE() const { return image_; }

    void EXPOSE(DC& dc) override;
    // A right press disables the control.
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;

private:
    IMAGEOBJECT image_;
    bool fit_ = false;
};

class TCONTROL : public CUSTOMCONTROL {
public:
    // The layout window passes the id 4700 + slot and the picture path; the
    // picture is loaded (32 bits) but FILENAME is not set.
    TCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0, bool dataAware = false,
             const QString& path = QString());
    ~TCONTROL() override;

    PICTURE PBITMAP;          // the frame picture at 32 bits; null without one
    LAYOUTOWNER* OWN = nullptr;
    QString CFILENAME;
    bool LFIT = false;
    int NROTATION = 0;

    QString FILENAME() const { return CFILENAME; }
    // Loads the file (or its bare name in "assets\"); a file that does not
    // decode is refused with the warning "Invalid image file" and the
    // previous picture stays. Returns CFILENAME, or "" when no file exists.
    QString FILENAME(const QString& path);
    bool IMAGEFIT() const { return LFIT; }
    void IMAGEFIT(bool fit);
    void ROTATION(int degrees);
    int IMAGEWIDTH() const { return PBITMAP.Width(); }
    int IMAGEHEIGHT() const { return PBITMAP.Height(); }

    void EXPOSE(DC& dc) override;
    // Composes the layout beneath the frame on a canvas of the whole card
    // (y down, one unit per design pixel): the owner gives the objects in
    // their order (UNDERLAY) and paints each (PAINTUNDER).
    void EXPOSEIT(DC& canvas);
    // Draws the control from the composed canvas (none: white) and its own
    // picture with the key colour transparent.
    void __DRAW(DC& dc, const METAFILE* canvas);
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void DESTROY() override;

private:
    bool load(const QString& path);
};

// The drawn size of a picture control's picture fitted into its box (the
// control's size less 2 each way), keeping the aspect ratio and never
// enlarging; 100 for none or for a control that is neither an ACONTROL nor
// a TCONTROL; the box size for a control without a picture.
int GETZOOMWIDTH(const WINDOW* control);
int GETZOOMHEIGHT(const WINDOW* control);

// The decoded picture of a picture file (the name resolved by the file
// layer), turned counter-clockwise by whole degrees as IMAGEOBJECT turns it
// (a whole turn: as loaded). Pictures are kept by file, with the file's
// modification time and size, so that painting the same picture on every
// form of a print run decodes it once; a changed file is decoded again. A
// null picture for a file that is missing or does not decode.
PICTURE DecodedPicture(const QString& file, int degrees = 0);
// Forgets every kept picture.
void ForgetDecodedPictures();

// Registers the class "ACONTROL" for dialog templates' custom-control lines
// (the picture dialogs' controls 110 and 111). Safe to call more than once;
// done when this part of the program is linked in.
void RegisterPictureControlClasses();

// The biggest card canvas a frame picture composes (pixels a side).
constexpr int MAXCANVASSIDE = 16384;
