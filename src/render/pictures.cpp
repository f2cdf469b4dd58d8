#include "render/pictures.h"

#include "platform/files/files.h"

#include <QtEndian>

#include <cmath>

PICTURE LoadPicture32(const QString& file, int degrees)
{
    if (file.trimmed().isEmpty() || !FileExists(file))
        return PICTURE();
    PICTURE p = PICTURE::Load(ResolvePath(file)).To32();
    if (p.IsNull())
        return p;
    return p.Rotated(degrees);
}

namespace {

bool Stretch(DC* dc, int x, int y, int w, int h, const QString& file, int degrees, ROP rop)
{
    if (!dc || !dc->IsValid())
        return false;
    const PICTURE p = LoadPicture32(file, degrees);
    if (p.IsNull())
        return false;
    return dc->DrawPicture(x, y, w, h, p, rop);
}

}  // namespace

bool _STRETCHDIB(DC* dc, int x, int y, int w, int h, const QString& file, int degrees)
{
    return Stretch(dc, x, y, w, h, file, degrees, ROP::COPY);
}

bool _STRETCHDIBA(DC* dc, int x, int y, int w, int h, const QString& file, int degrees)
{
    return Stretch(dc, x, y, w, h, file, degrees, ROP::AND);
}

bool _STRETCHDIBT(DC* dc, int x, int y, int w, int h, const QString& file, int degrees)
{
    return Stretch(dc, x, y, w, h, file, degrees, ROP::KEYTRANSPARENT);
}

bool _STRETCHDIBTC(DC* dc, int x, int y, int w, int h, const QString& file, int degrees)
{
    return Stretch(dc, x, y, w, h, file, degrees, ROP::KEYTRANSPARENT);
}

int __WCPALETTESIZE(const PACKEDDIB& dib)
{
    switch (dib.BitCount()) {
    case 1: return 2 * 4;
    case 4: return 16 * 4;
    case 8: return 256 * 4;
    default: return 0;
    }
}

bool _DIBISINFOHEADER(const PACKEDDIB& dib)
{
    return dib.HeaderSize() == 40;
}

int _DIBNUMCOLORS(const PACKEDDIB& dib)
{
    if (_DIBISINFOHEADER(dib) && dib.UsedColours() != 0)
        return dib.UsedColours();
    switch (dib.BitCount()) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int _DIBPALETTESIZE(const PACKEDDIB& dib)
{
    return dib.ColourTableSize();
}

bool _SAVEDIBASBMP(const PACKEDDIB& dib, const QString& file)
{
    const int header = dib.HeaderSize();
    if (header != 12 && header < 40)
        return false;
    const qint64 table = _DIBPALETTESIZE(dib);
    const qint64 pixels = dib.PixelBytes();
    if (pixels < 0)
        return false;
    const qint64 body = header + table + pixels;
    if (body > dib.BYTES.size() || body + 14 > 0x7FFFFFFFLL)
        return false;   // the bitmap is shorter than its header says
    QByteArray out(14, '\0');
    uchar* fh = reinterpret_cast<uchar*>(out.data());
    fh[0] = 'B';
    fh[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + body), fh + 2);
    qToLittleEndian<quint16>(0, fh + 6);
    qToLittleEndian<quint16>(0, fh + 8);
    qToLittleEndian<quint32>(quint32(14 + header + table), fh + 10);
    out.append(dib.BYTES.constData(), int(body));
    if (file.trimmed().isEmpty() || IsForeignPath(file))
        return false;
    const QString path = ResolvePath(file);
    if (path.isEmpty())
        return false;
    return FileWriteAtomic(path, out);
}

int GETZOOMWIDTH(int controlW, int controlH, int iw, int ih)
{
    const int w = controlW - 2, h = controlH - 2;
    if (iw <= 0 || ih <= 0)
        return w;
    const double rw = double(w) / iw, rh = double(h) / ih;
    if (rw > 1 && rh > 1)
        return iw;
    if (rh > rw)
        return w;
    return int(std::trunc(iw * rh)) + 1;
}

int GETZOOMHEIGHT(int controlW, int controlH, int iw, int ih)
{
    const int w = controlW - 2, h = controlH - 2;
    if (iw <= 0 || ih <= 0)
        return h;
    const double rw = double(w) / iw, rh = double(h) / ih;
    if (rw > 1 && rh > 1)
        return ih;
    if (rw > rh)
        return h;
    return int(std::trunc(ih * rw)) + 1;
}
