/*
 * Installs an application-wide event filter that waits for the first Expose event of a window that
 * is exposed and whose title starts with the prefix, optionally prints that window's size, and
 * ends the process there. EndWhenExposed needs the application object to exist already.
 */
#include "exposed.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class ExposeWatcher : public QObject {
public:
    ExposeWatcher(QString prefix, bool report) : prefix_(std::move(prefix)), report_(report) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        // An Expose event also comes when a window stops being exposed, so isExposed is checked
        // too.
        if (!window->isExposed() || !window->title().startsWith(prefix_))
            return false;
        if (report_)
            std::fprintf(stderr, "exposed \"%s\" %d x %d\n", qPrintable(window->title()), window->width(),
                         window->height());
        // _Exit skips the stdio flush at exit, so the report is flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }

private:
    QString prefix_;
    bool report_;
};

}  // namespace

void EndWhenExposed(const QString& titlePrefix, bool report)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "no application object\n");
        std::exit(2);
    }
    app->installEventFilter(new ExposeWatcher(titlePrefix, report));
}
