// The yardstick of the start-up: a bare Qt window of the size the main window
// gets (three quarters of the screen, at least 800 x 600 unless the screen is
// smaller), ended as soon as it is first exposed.
//
//     bench_startup_bare [-v]
#include "exposed.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    const bool report = argc > 1 && std::strcmp(argv[1], "-v") == 0;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    EndWhenExposed(QStringLiteral("Calloverdyne"), report);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Calloverdyne"));
    QSize size(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        size = size.expandedTo(avail.size() * 3 / 4).boundedTo(avail.size());
    }
    window.resize(size);
    window.show();
    return app.exec();
}
