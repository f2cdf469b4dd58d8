// Where the forms of a print run land on the page, as device rectangles, and
// the scale, offsets and paper size the print run works out before its jobs.
#pragma once

#include <QList>

#include <array>

// The printer's resolution and printable height, in device pixels.
struct PRINTDEVICE {
    int LOGPIXELSX = 300;
    int LOGPIXELSY = 300;
    int VERTRES = 0;               // printable height (V)
};

// A form's rectangle in device pixels of the printable area, y downwards.
struct DEVRECT {
    int LEFT = 0;
    int TOP = 0;
    int RIGHT = 0;
    int BOTTOM = 0;
    bool operator==(const DEVRECT&) const = default;
};

// What a printer job applies to every form: the scale of the printed size and
// the offsets in inches (positive right and up).
struct JOBPLACEMENT {
    double SCALE = 1.0;
    double HOFFSET = 0.0;
    double VOFFSET = 0.0;
};

// The format's geometry the job reads of the format record: the origins (X1UP, Y1UP .. X10UP,
// Y10UP in inches, from a point a quarter inch left of and below the printable
// area), SUBH, SUBW, NSUB.
struct FORMGEOMETRY {
    std::array<double, 20> ORIGINS{};
    double SUBH = 0.0;
    double SUBW = 0.0;
    int NSUB = 1;
};

// The whole part of a product taken in floating point, cut toward zero as
// the placement and the frame cut every product to whole units.
int WholePart(double v);

// Forms per page: NSUB, or 1 when it lies outside 1 to 10.
int FormsPerPage(int nsub);

// The rectangle of the form at origin `origin` (1 to 10) on the page; an
// origin outside 1 to 10 counts as 1. Each product is cut to whole pixels
// before it is added, and the quarter inch is subtracted from both origins.
DEVRECT FormRect(const FORMGEOMETRY& format, int origin, const JOBPLACEMENT& job, const PRINTDEVICE& device);

// The three printing preferences the run reads (sysset.dbf), and spooling.
struct PRINTSETTINGS {
    bool LPMFEDGE = true;          // manual feed edge justified (else centred)
    bool LRITEDGE = true;          // landscape: right edge exits first
    bool LPSETSIZ = false;         // set the printer's paper size
    bool LPJSPOOL = false;         // one job may carry many pages
};

// The adjustments the run accepts: offsets up to 64/32 inch either way, scale
// up to 20 percent either way. The adjustments dialog's spinners take the same
// ranges, so a stored value is never clipped by one and applied by the other.
constexpr int MAXOFFSETADJ = 64;
constexpr int MAXSCALEADJ = 20;

// What the run works out from the dialog's adjustments, the sheet and the
// preferences: the job placement and, with LPSETSIZ, the paper in tenths of a
// millimetre (length, width).
struct RUNPLACEMENT {
    JOBPLACEMENT JOB;
    bool SETPAPER = false;
    int PAPERLENGTH = 0;
    int PAPERWIDTH = 0;
    // The paper is the standard Legal paper (8.5 x 14 inches, upright or
    // turned): the printer is asked for Legal, not for a custom size.
    bool LEGAL = false;
};

// A sheet of length x width tenths of a millimetre is Legal paper: 2159 x
// 3556 either way round.
bool IsLegalPaper(int length, int width);

// nsadj percent, nhadj and nvadj in 1/32 inch; landscape is the device's
// orientation after the dialog; fwid and fhig the sheet in inches.
RUNPLACEMENT RunPlacement(int nsadj, int nhadj, int nvadj, bool landscape, double fwid, double fhig,
                          const PRINTSETTINGS& settings);

// The quantity the print dialog starts with: NSUB when 1 to 10, else 1.
int DefaultQuantity(int nsub);
