// WarmFontsWhenShown (widgets_p.h): the first use of a face costs the font
// database look-ups of its family, its fall-back families and its rendering
// settings; made at the program's first idle moment after the main window
// shows, they are not paid by the first layout window that opens.
#include "platform/draw/draw.h"
#include "platform/gui/widgets_p.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

void WarmFonts()
{
    const QString sample = QStringLiteral("BINGO 0123456789 Bingo");
    // As the drawing surface realizes them (card grids, numbers, turned
    // texts): each face in regular, bold and italic.
    QImage img(8, 8, QImage::Format_RGB32);
    DC dc(&img);
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (const auto& [weight, italic] : {std::pair{400, 0}, std::pair{700, 0}, std::pair{400, 1}}) {
            LOGFONT lf;
            lf.HEIGHT = -16;
            lf.WEIGHT = weight;
            lf.ITALIC = italic;
            lf.FACENAME = QString::fromLatin1(face);
            dc.SelectFont(lf);
            (void)dc.GetTextExtent(sample);
        }
    }
    dc.End();
    // As a rich text names them: a text field's starting face (Arial 10)
    // and the other two families.
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (bool bold : {false, true}) {
            QFont f;
            f.setFamilies({QString::fromLatin1(face)});
            f.setPointSizeF(10);
            f.setBold(bold);
            (void)QFontMetricsF(f).horizontalAdvance(sample);
        }
    }
}

} // namespace

void WarmFontsWhenShown(QWidget* window, std::weak_ptr<int> alive)
{
    // Once the window is on the screen (looked at again every tenth of a
    // second for five seconds at most), at the next idle moment; nothing
    // once its window is gone. The timer is the application's, so that the
    // window's leftover widgets hold no running timer.
    auto* idle = new QTimer(QCoreApplication::instance());
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, idle,
                     [shown = QPointer<QWidget>(window), alive = std::move(alive), idle, tries = 0]() mutable {
                         const QWindow* handle = shown && !alive.expired() ? shown->windowHandle() : nullptr;
                         if (shown && !alive.expired() && (!handle || !handle->isExposed()) && ++tries < 50) {
                             idle->start(100);
                             return;
                         }
                         if (handle && handle->isExposed() && !alive.expired())
                             WarmFonts();
                         idle->deleteLater();
                     });
    idle->start(0);
}
