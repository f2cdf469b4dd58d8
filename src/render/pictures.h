// Picture files drawn onto any surface, the BMP file writer, and the fitted
// size of a picture in a box.
#pragma once

#include "platform/draw/draw.h"
#include "platform/files/files.h"

#include <QString>
#include <QStringList>

#include <memory>

struct stat;

// Each loads the file (resolved by the file layer), converts it to 32 bits per
// pixel, turns it counter-clockwise by whole degrees and stretches it into the
// rectangle (x, y, w, h) of the surface's logical units; a negative width or
// height mirrors. True when something was drawn; a missing, unreadable or
// undecodable file draws nothing and gives false.
//   _STRETCHDIB   plain copy
//   _STRETCHDIBA  AND blend: white lets what lies beneath show
//   _STRETCHDIBT  the key colour (220, 196, 223) lets what lies beneath show
//   _STRETCHDIBTC as _STRETCHDIBT (for the frame picture control's own picture)
bool _STRETCHDIB(DC* dc, int x, int y, int w, int h, const QString& file, int degrees = 0);
bool _STRETCHDIBA(DC* dc, int x, int y, int w, int h, const QString& file, int degrees = 0);
bool _STRETCHDIBT(DC* dc, int x, int y, int w, int h, const QString& file, int degrees = 0);
bool _STRETCHDIBTC(DC* dc, int x, int y, int w, int h, const QString& file, int degrees = 0);

// The picture as the drawing functions use it (32 bits, turned); null when the
// file is missing or does not decode. Every call looks at the file again
// (outside a PICTURENAMESCOPE): a file that changed (contents, size, times or
// inode) is read again, an unchanged one gives the handle decoded before (a
// few recent pictures are kept), so surfaces that draw it many times share
// one picture.
PICTURE LoadPicture32(const QString& file, int degrees = 0);

// Picture names resolved once. A PICTURENAMES keeps what the look-ups of
// picture files found for each name they met: the file that exists for it
// (or none) and that file's state. While a PICTURENAMESCOPE of it is open,
// FindPictureFile, PictureFileExists, BoxPictureFile and the drawing of
// pictures (LoadPicture32) answer a name met before from it, without asking
// the file system again. A print run keeps one for the run, the layout
// window's canvas one for the opening (forgotten when an object takes
// another picture). Scopes nest: the innermost answers. Without a scope
// every look-up asks the file system.
//
// A picture file whose look fails (a failing disk or share: not "no such
// file") is drawn as no picture, on the screen and in print alike: every
// drawing asks these same look-ups, and none of them falls back to another
// file for it (the picture of that bare name in "assets\", the free space's
// own picture). It is never left silent: PictureFault names it with the
// cause (the layout's opening tells it with its load problems), and FAULTS
// lists every such look of a scope, for a print run to refuse what it would
// print without them.
class PICTURENAMES {
public:
    PICTURENAMES();
    ~PICTURENAMES();
    PICTURENAMES(const PICTURENAMES&) = delete;
    PICTURENAMES& operator=(const PICTURENAMES&) = delete;
    // Forgets every name.
    void CLEAR();
    // The names kept.
    int COUNT() const;
    // The looks of the names kept that failed ("<path> cannot be looked
    // at: <cause>"), sorted, each once.
    QStringList FAULTS() const;

    struct IMPL;

private:
    friend class PICTURENAMESCOPE;
    std::unique_ptr<IMPL> impl_;
};

// The failed looks of the innermost open scope (FAULTS), or none without
// one: what a drawing in that scope could not show.
QStringList PictureFaultsInScope();

class PICTURENAMESCOPE {
public:
    explicit PICTURENAMESCOPE(PICTURENAMES& names);
    ~PICTURENAMESCOPE();
    PICTURENAMESCOPE(const PICTURENAMESCOPE&) = delete;
    PICTURENAMESCOPE& operator=(const PICTURENAMESCOPE&) = delete;

private:
    PICTURENAMES::IMPL* outer_;
};

// Whether a picture file of that name exists (a regular file), answered
// once a scope: cannot tell when the look failed (why: the path and the
// cause). PictureFileExists is its Yes.
DiskAnswer PictureFileThere(const QString& name);
bool PictureFileExists(const QString& name);
// The same look, with what it saw of the file (for telling a changed file
// from the one decoded before): Yes with *st filled for a regular file.
// Within a scope a look that failed is among its FAULTS, so that a form
// drawn without that picture is never printed as if it had none.
DiskAnswer PictureFileLook(const QString& name, struct stat* st);
// A picture file of that name that could not be read (why: the path and the
// cause): kept among the innermost open scope's FAULTS, as a failed look is.
void NotePictureUnread(const QString& name, const QString& why);
// Forgets the kept pictures.
void ClearPictureCache();

// A picture file as a picture control looks it up: the name as given when
// that file exists, else "assets\" + its bare name in the data folder when
// that exists, else empty.
QString FindPictureFile(const QString& name);
// Why the picture file `name` (looked up as above) gives no picture: the
// decoder's reason ("not a picture this program can read", "picture of
// 30000 x 30000 pixels is too large"), or the failed look ("<path> cannot be
// looked at: <cause>"); empty when it decodes, and when no such file exists
// (a missing picture shows as nothing).
QString PictureFault(const QString& name);

// Colour-table size for drawing: 4 bytes x 2, 16 or 256 entries by bit count
// (1, 4, 8), none otherwise.
int __WCPALETTESIZE(const PACKEDDIB& dib);
// The BMP writer's rules: an information header has the size 40; the number
// of colours is the used-colours field or 2/16/256 by bit count; the table is
// 4 bytes an entry (3 for a core header), plus the three masks of a
// bit-field bitmap.
bool _DIBISINFOHEADER(const PACKEDDIB& dib);
int _DIBNUMCOLORS(const PACKEDDIB& dib);
int _DIBPALETTESIZE(const PACKEDDIB& dib);

// Writes the bitmap as a BMP file: the 14-byte file header ("BM", file size,
// 0, 0, offset of the pixels), the bitmap header, the colour table and the
// pixels, and nothing else. The file is written whole or not at all: false
// (and no file, an existing one left as it was) when the bitmap is malformed
// or the file cannot be written.
bool _SAVEDIBASBMP(const PACKEDDIB& dib, const QString& file);

// The drawn size of a picture of iw x ih pixels fitted into a control of
// controlW x controlH (the box is the control less 2 each way), keeping the
// aspect ratio and never enlarging. A picture without width or height gives
// the box size.
int GETZOOMWIDTH(int controlW, int controlH, int iw, int ih);
int GETZOOMHEIGHT(int controlW, int controlH, int iw, int ih);
