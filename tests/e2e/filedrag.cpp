// filedrag <file> <x> <y>: another program's file drag, as a file manager
// offers one. A small window stands at (x, y) of the screen; a press on it
// starts a drag of the file (its file:// URL as text/uri-list, and as plain
// text, as the desktop's file managers offer it) through the
// window system's drag and drop (XDND under X), which the pointer then
// carries wherever it moves (xdotool). When the drag ends the program prints
// "dropped" when the target took it or "refused" when none did, and ends
// 10 s later (the target reads the file's name from it after the drop).
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(const QString& file) : QLabel(QStringLiteral("drag me")), file_(file)
    {
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: #ffd24a; border: 2px solid black;"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        auto* mime = new QMimeData;
        const QUrl url = QUrl::fromLocalFile(file_);
        mime->setUrls({url});
        mime->setText(url.toString());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        // The target reads the data after the drop is told done: the
        // window keeps offering it a while before the program ends.
        QTimer::singleShot(10000, qApp, &QApplication::quit);
    }

private:
    QString file_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: filedrag <file> <x> <y>\n");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setWindowTitle(QStringLiteral("File drag"));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 120, 60);
    source.show();
    return app.exec();
}
