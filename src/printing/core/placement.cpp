/*
 * Places forms on the printer page: how many forms a page takes, the device rectangle of one form
 * at a numbered origin, and a run's scale, offsets and paper size from the adjustment positions
 * and the paper's size in inches. The JOBPLACEMENT that RunPlacement builds is what FormRect
 * takes, and every inch product is truncated on its own with WholePart.
 */
#include "printing/core/placement.h"

#include <cmath>
#include <cstdlib>

int WholePart(double v)
{
    return static_cast<int>(std::trunc(v));
}

int FormsPerPage(int nsub)
{
    // Counts outside 1..10 fall back to one form per page.
    return nsub < 1 || nsub > 10 ? 1 : nsub;
}

int DefaultQuantity(int nsub)
{
    return FormsPerPage(nsub);
}

DEVRECT FormRect(const FORMGEOMETRY& format, int origin, const JOBPLACEMENT& job, const PRINTDEVICE& device)
{
    // An out-of-range origin uses the first; ORIGINS holds x,y pairs, so origin 3 reads indices 4
    // and 5.
    if (origin < 1 || origin > 10)
        origin = 1;
    const double xi = format.ORIGINS[size_t(2 * origin - 2)];
    const double yi = format.ORIGINS[size_t(2 * origin - 1)];
    const double px = device.LOGPIXELSX;
    const double py = device.LOGPIXELSY;
    DEVRECT r;
    r.LEFT = WholePart(xi * px) + WholePart(job.HOFFSET * px) - WholePart(0.25 * px);
    r.RIGHT = r.LEFT + WholePart(format.SUBW * px * job.SCALE);
    // y is measured up from the bottom, so it is flipped against VERTRES; each term is truncated
    // alone, less a quarter inch.
    const int y = WholePart(yi * py) + WholePart(job.VOFFSET * py) - WholePart(0.25 * py);
    r.BOTTOM = device.VERTRES - y;
    r.TOP = device.VERTRES - (y + WholePart(format.SUBH * py * job.SCALE));
    return r;
}

bool IsLegalPaper(int length, int width)
{
    constexpr int narrow = 2159, tall = 3556;   // 8.5 and 14 inches
    return (length == narrow && width == tall) || (length == tall && width == narrow);
}

RUNPLACEMENT RunPlacement(int nsadj, int nhadj, int nvadj, bool landscape, double fwid, double fhig,
                          const PRINTSETTINGS& settings)
{
    RUNPLACEMENT p;
    JOBPLACEMENT& j = p.JOB;
    if (nsadj != 0 && std::abs(nsadj) <= MAXSCALEADJ)
        j.SCALE = j.SCALE + j.SCALE * nsadj / 100.0;
    if (nhadj != 0 && std::abs(nhadj) <= MAXOFFSETADJ)
        j.HOFFSET = nhadj * 0.03125;
    if (nvadj != 0 && std::abs(nvadj) <= MAXOFFSETADJ)
        j.VOFFSET = nvadj * 0.03125;

    if (landscape) {
        if (settings.LPSETSIZ) {
            p.SETPAPER = true;
            // Paper sizes are in tenths of a millimetre (8.5 inches is 2159); in landscape the
            // width is the length.
            p.PAPERLENGTH = WholePart(fwid * 254);
            p.PAPERWIDTH = WholePart(fhig * 254);
            p.LEGAL = IsLegalPaper(p.PAPERLENGTH, p.PAPERWIDTH);
            return p;
        }
        // A page narrower than 11 inches is shifted right by the shortfall when LRITEDGE is set;
        // 10 inches adds 1.
        if (fwid > 0 && fwid < 11 && settings.LRITEDGE)
            j.HOFFSET += 11 - fwid;
        if (settings.LPMFEDGE) {
            if (settings.LRITEDGE && fhig > 0 && fhig < 8.5)
                j.VOFFSET += 8.5 - fhig;
        } else if (fhig > 0 && fhig < 8.5) {
            // Without LPMFEDGE a short page is centred: 8 inches high adds 0.25 inch.
            j.VOFFSET += (8.5 - fhig) / 2;
        }
        return p;
    }
    if (settings.LPSETSIZ) {
        p.SETPAPER = true;
        p.PAPERLENGTH = WholePart(fhig * 254);
        p.PAPERWIDTH = WholePart(fwid * 254);
        p.LEGAL = IsLegalPaper(p.PAPERLENGTH, p.PAPERWIDTH);
        return p;
    }
    // In portrait the height's shortfall below 11 inches is added to the vertical offset.
    if (fhig > 0 && fhig < 11)
        j.VOFFSET += 11 - fhig;
    if (!settings.LPMFEDGE && fwid > 0 && fwid < 8.5)
        j.HOFFSET += (8.5 - fwid) / 2;
    return p;
}
