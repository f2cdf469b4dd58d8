#include "platform/gui/htmlview.h"

#include "platform/gui/gui_qt.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace {

// The browser: resources come only through the view's own loader.
class HelpBrowser : public QTextBrowser {
public:
    std::function<QVariant(int, const QUrl&)> loader;
    QVariant loadResource(int type, const QUrl& name) override { return loader ? loader(type, name) : QVariant(); }
};

} // namespace

struct HtmlViewPrivate {
    HelpBrowser* browser = nullptr;
    QString root;                 // canonical folder, no final separator
    QString current;              // canonical path of the page shown
    QStringList back, forward;

    // The canonical path of a name inside the root folder (found ignoring
    // letter case), or "" when it is not a readable file inside it.
    QString inside(const QString& base, const QString& name) const
    {
        if (root.isEmpty() || name.isEmpty())
            return QString();
        const QString joined = QDir::isAbsolutePath(name) ? name : QDir(base).filePath(name);
        QString path = QDir::cleanPath(joined);
        if (!disk::QtLook(path).exists()) {
            // Find each part ignoring case, from the root down, the first
            // in code-unit order of the names that match (a folder that
            // cannot be listed holds no page that can be shown).
            if (!path.startsWith(root + QLatin1Char('/')))
                return QString();
            QString found = root;
            for (const QString& part : path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                QStringList entries;
                if (!disk::ListNames(found, &entries).isYes())
                    return QString();
                std::sort(entries.begin(), entries.end());
                QString match;
                for (const QString& e : entries)
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        match = e;
                        break;
                    }
                if (match.isEmpty())
                    return QString();
                found += QLatin1Char('/') + match;
            }
            path = found;
        }
        const disk::QtLook info(path);
        const QString canonical = info.real();
        if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(root + QLatin1Char('/'))
            || info.size() > HtmlViewMaxFileBytes)
            return QString();
        return canonical;
    }

    QByteArray read(const QString& path) const
    {
        if (path.isEmpty())
            return QByteArray();
        // One that cannot be read shows as a picture or page that is not
        // there, as the browser shows any it cannot take.
        const disk::Bytes read = disk::ReadHead(path, HtmlViewMaxFileBytes);
        return read.isYes() ? read.bytes : QByteArray();
    }

    // Shows the last page of `from` (back or forward) and keeps the page left
    // on `to`; FALSE when `from` is empty or its page cannot be shown.
    bool step(QStringList& from, QStringList& to)
    {
        if (from.isEmpty())
            return false;
        const QString page = from.takeLast();
        const QString before = current;
        if (!show(page))
            return false;
        to << before;
        return true;
    }

    bool show(const QString& path)
    {
        if (path.isEmpty())
            return false;
        disk::Stream f(path);
        if (!f.open(QIODevice::ReadOnly).isYes())
            return false;
        const disk::Bytes read = f.read(HtmlViewMaxFileBytes);
        if (!read.isYes())
            return false;
        const QByteArray bytes = read.bytes;
        current = path;
        browser->document()->setBaseUrl(QUrl::fromLocalFile(path));
        browser->setHtml(QString::fromUtf8(bytes));
        return true;
    }

    // Shows a page reached from the current one: the current page goes on the
    // back list (unless it is the same page) and the forward list empties.
    bool go(const QString& path)
    {
        const QString before = current;
        if (!show(path))
            return false;
        if (!before.isEmpty() && before != path) {
            back << before;
            forward.clear();
        }
        return true;
    }

    QString folderOfCurrent() const { return current.isEmpty() ? root : disk::FolderOf(current); }
};

HTMLVIEW::HTMLVIEW(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size)
    : h_(std::make_unique<HtmlViewPrivate>())
{
    auto* b = new HelpBrowser();
    h_->browser = b;
    b->setOpenLinks(false);
    b->setOpenExternalLinks(false);
    b->setReadOnly(true);
    HtmlViewPrivate* h = h_.get();
    b->loader = [h](int type, const QUrl& url) -> QVariant {
        if (!url.isLocalFile() && !url.isRelative())
            return QVariant();
        const QString path = h->inside(h->folderOfCurrent(), url.isLocalFile() ? url.toLocalFile() : url.path());
        if (path.isEmpty())
            return QVariant();
        const QByteArray bytes = h->read(path);
        if (type == QTextDocument::ImageResource)
            return bytes;
        return QString::fromUtf8(bytes);
    };
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(b, &QTextBrowser::anchorClicked, b, [this, alive](const QUrl& url) {
        if (!alive.expired())
            FOLLOWLINK(url.toString());
    });
    QWidget* canvas = owner ? CanvasWidget(owner) : nullptr;
    AttachControlWidget(this, owner, id, name, b,
                        SystemToQtRect(origin, size, canvas ? canvas->height() : size.height()));
}

HTMLVIEW::~HTMLVIEW() = default;

void HTMLVIEW::ROOTFOLDER(const QString& folder)
{
    h_->root = disk::QtLook(folder).real();
    h_->current.clear();
    h_->back.clear();
    h_->forward.clear();
}

QString HTMLVIEW::ROOTFOLDER() const { return h_->root; }

bool HTMLVIEW::SHOWPAGE(const QString& fileName)
{
    return h_->go(h_->inside(h_->root, fileName));
}

bool HTMLVIEW::FOLLOWLINK(const QString& href)
{
    const QUrl url(href);
    if (href.startsWith(QLatin1Char('#'))) {
        h_->browser->scrollToAnchor(href.mid(1));
        return true;
    }
    if (!url.isRelative() && !url.isLocalFile())
        return false;   // web and other links are not followed from the help
    if (!h_->go(h_->inside(h_->folderOfCurrent(), url.isLocalFile() ? url.toLocalFile() : url.path())))
        return false;
    if (!url.fragment().isEmpty())
        h_->browser->scrollToAnchor(url.fragment());
    return true;
}

QString HTMLVIEW::CURRENTPAGE() const
{
    return h_->current.isEmpty() ? QString() : QDir(h_->root).relativeFilePath(h_->current);
}

QString HTMLVIEW::PLAINTEXT() const { return h_->browser->toPlainText(); }

bool HTMLVIEW::BACK()
{
    return h_->step(h_->back, h_->forward);
}

bool HTMLVIEW::FORWARD()
{
    return h_->step(h_->forward, h_->back);
}
