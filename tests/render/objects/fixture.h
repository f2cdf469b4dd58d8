// Shared pieces of the object tests: the "Numbers (default)" set with the
// delivered box specs and free-space picture, a data folder in a temporary
// folder, a small owner window standing in for the layout window, and image
// comparison with the references kept beside the tests.
#pragma once

#include "setboxes.h"
#include "freespot.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/gui/gui.h"
#include "render/box_renderer.h"
#include "render/object_owner.h"
#include "support/numbersset.h"
#include "support/pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

namespace objtest {

using numbersset::TextItem;

// The headers and columns of "Numbers (default)".
inline QList<SETITEM> NumbersHeaders() { return numbersset::Headers(); }
inline QList<SETITEM> NumbersColumn(int c) { return numbersset::Column(c); }

// A data folder with assets\freespot.bmp (the delivered picture).
class TempData {
public:
    TempData()
    {
        QDir(dir.path()).mkpath(QStringLiteral("assets"));
        QFile f(dir.filePath(QStringLiteral("assets/freespot.bmp")));
        if (f.open(QIODevice::WriteOnly))
            f.write(mkdata::freespotBmp());
        f.close();
        SetDataFolder(dir.path());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Freespot() const { return Path(QStringLiteral("assets/freespot.bmp")); }
    QTemporaryDir dir;
};

// One slot of the owner's layout: its object descriptor (blank for an empty
// slot) and the slot text.
struct LAYOUTSLOT {
    QString OBJECTSPEC;
    QString TEXT;
};

// The small owner window: a data window that hands its controls the set and
// the layout the way the layout window does.
class TestOwner : public DATAWINDOW, public LAYOUTOWNER {
public:
    TestOwner() : DATAWINDOW(nullptr) { SIZE(QSize(500, 500)); }
    QList<SETITEM> AHEAD() const override { return headers; }
    QList<SETITEM> ACOL(int column) const override { return columns.value(column - 1); }
    bool LGROUPSET() const override { return groupSet; }
    int SLOTOF(const WINDOW* control) const override
    {
        const qsizetype i = slotControls.indexOf(const_cast<WINDOW*>(control));
        return control && i >= 0 ? int(i) + 1 : 0;
    }
    QList<int> UNDERLAY(const WINDOW* frame) const override
    {
        underlayAsked << frame;
        return underlay;
    }
    int NENDX() const override { return endX; }
    int NTOPY() const override { return topY; }
    // The objects beneath a frame picture: every call recorded, in order.
    void PAINTUNDER(int slot, DC& dc) override
    {
        underCalls << slot;
        if (onUnder)
            onUnder(slot, dc);
    }

    QList<SETITEM> headers;
    QList<QList<SETITEM>> columns;
    bool groupSet = false;
    QList<LAYOUTSLOT> layoutSlots;
    QList<WINDOW*> slotControls;       // the control of each slot (none: nullptr)
    QList<int> underlay;               // the slots beneath a frame, in order
    mutable QList<const WINDOW*> underlayAsked;   // the frames that asked for it
    int endX = 400, topY = 300;
    QList<int> underCalls;
    std::function<void(int slot, DC&)> onUnder;

    void UseNumbers()
    {
        headers = NumbersHeaders();
        columns.clear();
        for (int c = 1; c <= 5; ++c)
            columns << NumbersColumn(c);
    }
};

// y-up mapping of a DC over an image of height h, one unit per pixel.
inline void YUp(DC& dc, int /*w*/, int h)
{
    SelectYUpMapping(dc, h);
}

// Compares with tests/render/objects/reference/<name>.png: a pixel matches
// when the reference has a pixel within one pixel of it whose channels differ
// by at most 64 (font hinting moves edges by a pixel); at most 0.3% of the
// pixels may miss. A missing or different image is written to the build
// folder (render_objects_actual/) for inspection.
inline ::testing::AssertionResult MatchesReference(const QImage& actualIn, const QString& name)
{
    const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    const QString ref = QStringLiteral(CVD_SOURCE_DIR "/tests/render/objects/reference/") + name + ".png";
    const QString outDir = QStringLiteral(CVD_BINARY_DIR "/render_objects_actual");
    auto keep = [&] {
        QDir().mkpath(outDir);
        actual.save(outDir + "/" + name + ".png");
    };
    QImage expected(ref);
    if (expected.isNull()) {
        keep();
        return ::testing::AssertionFailure() << "no reference image " << ref.toStdString();
    }
    expected = expected.convertToFormat(QImage::Format_RGB32);
    if (expected.size() != actual.size()) {
        keep();
        return ::testing::AssertionFailure() << "size differs from " << ref.toStdString();
    }
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 &&
               std::abs(qBlue(a) - qBlue(b)) <= 64;
    };
    qint64 misses = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const int rx = x + dx, ry = y + dy;
                    if (rx >= 0 && ry >= 0 && rx < actual.width() && ry < actual.height())
                        ok = near(a, expected.pixel(rx, ry));
                }
            misses += ok ? 0 : 1;
        }
    const qint64 allowed = qint64(actual.width()) * actual.height() * 3 / 1000;
    if (misses > allowed) {
        keep();
        return ::testing::AssertionFailure() << misses << " pixels differ from " << ref.toStdString();
    }
    return ::testing::AssertionSuccess();
}

inline bool IsDark(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 300; }

// Rows (y) where dark pixels start a new band inside a column range: the tops
// of the text lines drawn there.
inline QList<int> DarkBands(const QImage& img, const QRect& area)
{
    QList<int> tops;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool dark = false;
        for (int x = area.left(); x <= area.right() && !dark; ++x)
            dark = IsDark(img.pixel(x, y));
        if (dark && !inBand)
            tops << y;
        inBand = dark;
    }
    return tops;
}

}  // namespace objtest
