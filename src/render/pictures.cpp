#include "render/pictures.h"

#include "platform/files/files.h"
#include "platform/files/looks.h"
#include "render/picture_controls.h"

#include <QHash>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <cmath>

namespace {

// Recently drawn pictures, kept by their file's identity (device, inode, size,
// modification and change times): a file that changes in any way is read
// again, while a print run that draws the same free-space picture thousands
// of times decodes it once and hands every surface the same handle (a PDF
// then embeds it once).
struct CachedPicture {
    QString path;
    int degrees = 0;
    struct stat st {};
    PICTURE picture;
    quint64 used = 0;
};

std::vector<CachedPicture>& Cache()
{
    static std::vector<CachedPicture> cache;
    return cache;
}

quint64 g_useClock = 0;
constexpr size_t kCacheEntries = 16;
constexpr qint64 kCachePixels = 32LL * 1024 * 1024;

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// What the file system says of a picture's name: the path it resolves to,
// and whether a regular file is there, with its state; FAULT (the path and
// the cause) when the look failed, which tells nothing of the file.
struct FOUNDNAME {
    QString PATH;
    struct stat ST {};
    bool FILE = false;
    QString FAULT;
};

FOUNDNAME LookUp(const QString& name)
{
    FOUNDNAME f;
    if (name.trimmed().isEmpty() || IsForeignPath(name))
        return f;
    f.PATH = ResolvePath(name);
    if (f.PATH.isEmpty())
        return f;
    const DiskAnswer seen = LookAt(f.PATH, &f.ST, true);
    f.FILE = seen.isYes() && S_ISREG(f.ST.st_mode);
    if (seen.unknown())
        f.FAULT = seen.why;
    return f;
}

}  // namespace

struct PICTURENAMES::IMPL {
    QHash<QString, FOUNDNAME> NAMES;
};

namespace {

PICTURENAMES::IMPL* g_names = nullptr;

// The looks of the names kept that failed, sorted, each once.
QStringList FaultsOf(const PICTURENAMES::IMPL& names)
{
    QStringList out;
    for (const FOUNDNAME& f : std::as_const(names.NAMES))
        if (!f.FAULT.isEmpty() && !out.contains(f.FAULT))
            out << f.FAULT;
    out.sort();
    return out;
}

FOUNDNAME Found(const QString& name)
{
    if (!g_names)
        return LookUp(name);
    auto it = g_names->NAMES.constFind(name);
    if (it == g_names->NAMES.constEnd())
        it = g_names->NAMES.insert(name, LookUp(name));
    return *it;
}

}  // namespace

PICTURENAMES::PICTURENAMES() : impl_(std::make_unique<IMPL>()) {}
PICTURENAMES::~PICTURENAMES() = default;
void PICTURENAMES::CLEAR() { impl_->NAMES.clear(); }
int PICTURENAMES::COUNT() const { return int(impl_->NAMES.size()); }

QStringList PICTURENAMES::FAULTS() const
{
    return FaultsOf(*impl_);
}

QStringList PictureFaultsInScope()
{
    return g_names ? FaultsOf(*g_names) : QStringList();
}

PICTURENAMESCOPE::PICTURENAMESCOPE(PICTURENAMES& names) : outer_(g_names)
{
    g_names = names.impl_.get();
}

PICTURENAMESCOPE::~PICTURENAMESCOPE()
{
    g_names = outer_;
}

DiskAnswer PictureFileThere(const QString& name)
{
    const FOUNDNAME f = Found(name);
    return !f.FAULT.isEmpty() ? DiskAnswer::cannotTell(f.FAULT) : DiskAnswer::of(f.FILE);
}

DiskAnswer PictureFileLook(const QString& name, struct stat* st)
{
    const FOUNDNAME f = Found(name);
    if (!f.FAULT.isEmpty())
        return DiskAnswer::cannotTell(f.FAULT);
    if (f.FILE)
        *st = f.ST;
    return DiskAnswer::of(f.FILE);
}

void NotePictureUnread(const QString& name, const QString& why)
{
    if (!g_names)
        return;
    FOUNDNAME f;
    f.PATH = ResolvePath(name);
    f.FAULT = why;
    g_names->NAMES.insert(name, f);
}

bool PictureFileExists(const QString& name)
{
    return Found(name).FILE;
}

void ClearPictureCache()
{
    Cache().clear();
}

namespace {

// FindPictureFile's look-up, with the cause when a look failed on the way:
// a name as given that cannot be looked at stops there (the picture in
// "assets\" of its bare name may be another picture than the one meant).
QString FindPictureFile(const QString& name, QString* fault)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {};
    const FOUNDNAME given = Found(trimmed);
    if (given.FILE)
        return trimmed;
    if (!given.FAULT.isEmpty()) {
        *fault = given.FAULT;
        return {};
    }
    const QString bare = BareFileName(trimmed);
    if (bare.isEmpty())
        return {};
    const FOUNDNAME inAssets = Found(DataFolder() + QStringLiteral("assets/") + bare);
    *fault = inAssets.FAULT;
    return inAssets.FILE ? inAssets.PATH : QString();
}

}  // namespace

QString FindPictureFile(const QString& name)
{
    QString fault;
    return FindPictureFile(name, &fault);
}

QString PictureFault(const QString& name)
{
    QString fault;
    const QString found = FindPictureFile(name, &fault);
    if (found.isEmpty())
        return fault;
    if (!LoadPicture32(found).IsNull())
        return {};
    QString error;
    if (!PICTURE::Load(ResolvePath(found), &error).IsNull())
        return {};
    // The loader puts the path first; the message names the file itself.
    const QString path = ResolvePath(found);
    if (error.startsWith(path + QStringLiteral(": ")))
        error = error.mid(path.size() + 2);
    return error.isEmpty() ? QStringLiteral("the file gives no picture") : error;
}

PICTURE LoadPicture32(const QString& file, int degrees)
{
    const FOUNDNAME found = Found(file);
    if (!found.FILE)
        return PICTURE();
    const QString& path = found.PATH;
    const struct stat& st = found.ST;
    auto& cache = Cache();
    for (CachedPicture& c : cache)
        if (c.degrees == degrees && c.path == path && SameFile(c.st, st)) {
            c.used = ++g_useClock;
            return c.picture;
        }
    // The one decoded copy the layout's controls and painters share (a
    // 32-bit picture, as the readers give every file without alpha, is that
    // very copy).
    PICTURE p = DecodedPicture(path).To32();
    if (p.IsNull())
        return p;
    p = p.Rotated(degrees);
    if (p.IsNull())
        return p;
    // Replace an older entry of the same file, then keep within the limits.
    std::erase_if(cache, [&](const CachedPicture& c) { return c.path == path && c.degrees == degrees; });
    cache.push_back(CachedPicture{path, degrees, st, p, ++g_useClock});
    auto pixels = [&] {
        qint64 n = 0;
        for (const CachedPicture& c : cache)
            n += qint64(c.picture.Width()) * c.picture.Height();
        return n;
    };
    while (cache.size() > 1 && (cache.size() > kCacheEntries || pixels() > kCachePixels)) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const CachedPicture& a, const CachedPicture& b) { return a.used < b.used; });
        cache.erase(oldest);
    }
    return p;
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
