#include "platform/sys/shellopen.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

QUrl refuse(OpenRefusal* why, OpenRefusal reason)
{
    if (why)
        *why = reason;
    return QUrl();
}

bool launch(const QUrl& url)
{
    return DesktopOpener()(url);
}

// The desktop's opener: one argument, no shell, so the address cannot become
// a command.
bool xdgOpen(const QUrl& url)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace

QUrl CheckWebAddress(const QString& address, OpenRefusal* why)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return refuse(why, OpenRefusal::Empty);
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refuse(why, OpenRefusal::NotWeb);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return refuse(why, OpenRefusal::NotWeb);
    if (why)
        *why = OpenRefusal::None;
    return url;
}

QUrl CheckPdfFile(const QString& path, OpenRefusal* why)
{
    if (path.trimmed().isEmpty())
        return refuse(why, OpenRefusal::Empty);
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return refuse(why, OpenRefusal::NotPdf);
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != QByteArray("%PDF-"))
        return refuse(why, OpenRefusal::NotPdf);
    if (why)
        *why = OpenRefusal::None;
    return QUrl::fromLocalFile(info.canonicalFilePath());
}

QUrl CheckMailAddress(const QString& address, OpenRefusal* why)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return refuse(why, OpenRefusal::Empty);
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return refuse(why, OpenRefusal::NotMail);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto") || url.path().isEmpty()
        || url.path().startsWith(QLatin1Char('-')))
        return refuse(why, OpenRefusal::NotMail);
    if (why)
        *why = OpenRefusal::None;
    return url;
}

bool OpenWebAddress(const QString& address)
{
    const QUrl url = CheckWebAddress(address);
    return !url.isEmpty() && launch(url);
}

bool OpenPdfFile(const QString& path)
{
    const QUrl url = CheckPdfFile(path);
    return !url.isEmpty() && launch(url);
}

bool OpenMailAddress(const QString& address)
{
    const QUrl url = CheckMailAddress(address);
    return !url.isEmpty() && launch(url);
}

SEAM<std::function<bool(const QUrl&)>>& DesktopOpener()
{
    static SEAM<std::function<bool(const QUrl&)>> f("DesktopOpener", xdgOpen);
    return f;
}
