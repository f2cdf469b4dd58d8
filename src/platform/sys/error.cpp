#include "platform/sys/error.h"

#include "platform/files/files.h"
#include "platform/sys/sys.h"

#include "platform/disk/stream.h"

#include <QDateTime>
#include <QDir>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {




bool& quitting()
{
    static bool q = false;
    return q;
}

// One attribute value on one line: line breaks and other control characters
// from outside input must not start lines of their own in the log.
QString oneLine(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return out;
}

QString quotedArgs(const QStringList& args)
{
    QStringList q;
    for (const QString& a : args)
        q << QLatin1Char('"') + a + QLatin1Char('"');
    return q.join(QStringLiteral(", "));
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The exit code of a Quit: the general code when it is a valid failure code,
// otherwise 1, so that an error never ends the program as a success.
int exitCodeFor(int gencode)
{
    return (gencode >= 1 && gencode <= 255) ? gencode : 1;
}

std::vector<const ERRORFRAME*>& frames()
{
    thread_local std::vector<const ERRORFRAME*> open;
    return open;
}

} // namespace

ERRORFRAME::ERRORFRAME(const QString& function, const QStringList& args) : FUNCTION(function), ARGS(args)
{
    frames().push_back(this);
}

ERRORFRAME::~ERRORFRAME()
{
    auto& open = frames();
    // Frames end in the reverse order they began; search anyway, so that a
    // frame ended out of order never leaves a stale pointer behind.
    for (auto it = open.end(); it != open.begin();) {
        --it;
        if (*it == this) {
            open.erase(it);
            break;
        }
    }
}

QStringList ErrorFrameNames()
{
    QStringList names;
    const auto& open = frames();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        names << (*it)->FUNCTION;
    return names;
}

ERRORINFO WithCallContext(const ERRORINFO& error)
{
    ERRORINFO e = error;
    const auto& open = frames();
    const ERRORFRAME* inner = open.empty() ? nullptr : open.back();
    if (e.FUNCNAME.isEmpty() && inner)
        e.FUNCNAME = inner->FUNCTION;
    if (e.ARGS.isEmpty() && inner && inner->FUNCTION == e.FUNCNAME)
        e.ARGS = inner->ARGS;
    if (e.CALLSTACK.isEmpty()) {
        QStringList stack = ErrorFrameNames();
        if (!e.FUNCNAME.isEmpty() && (stack.isEmpty() || stack.first() != e.FUNCNAME))
            stack.prepend(e.FUNCNAME);
        e.CALLSTACK = stack;
    }
    while (e.CALLSTACK.size() > ERRORCALLSTACKDEPTH)
        e.CALLSTACK.removeLast();
    return e;
}

QString ErrorBoxTitle(const ERRORINFO& e)
{
    return e.WARNING ? QStringLiteral("WARNING") : QStringLiteral("ERROR");
}

QString ErrorBoxText(const ERRORINFO& e)
{
    QStringList lines;
    lines << QStringLiteral("Error code: %1").arg(e.GENCODE)
          << QStringLiteral("Subsystem: %1").arg(e.SUBSYSTEM)
          << QStringLiteral("Subcode: %1").arg(e.SUBCODE)
          << QStringLiteral("Operation: %1").arg(e.OPERATION)
          << QStringLiteral("Function: %1").arg(e.FUNCNAME)
          << QStringLiteral("File name: %1").arg(e.FILENAME)
          << QStringLiteral("Arguments: %1").arg(quotedArgs(e.ARGS))
          << QStringLiteral("Description: %1").arg(e.DESCRIPTION);
    if (!e.CALLSTACK.isEmpty()) {
        lines << QStringLiteral("Call stack:");
        for (int i = 0; i < e.CALLSTACK.size() && i < ERRORCALLSTACKDEPTH; ++i)
            lines << QStringLiteral("  ") + e.CALLSTACK.at(i);
    }
    return lines.join(QLatin1Char('\n'));
}

QString ErrorLogPath()
{
    const QString folder = ErrorLogFolder()->isEmpty() ? DataFolder() : *ErrorLogFolder();
    return QDir(folder).filePath(QStringLiteral("RTERROR.LOG"));
}

SEAM<QString>& ErrorLogFolder()
{
    static SEAM<QString> folder("ErrorLogFolder");
    return folder;
}

QString ErrorLogEntry(const ERRORINFO& e, const QDateTime& when)
{
    QStringList lines;
    lines << QString(30, QLatin1Char('*')) + QStringLiteral(" ERROR ") + QString(30, QLatin1Char('*'))
          << QStringLiteral("Calloverdyne Version: %1").arg(ProductVersion())
          << QStringLiteral("Date: %1  Time: %2")
                 .arg(when.date().toString(QStringLiteral("yyyy-MM-dd")), when.time().toString(QStringLiteral("hh:mm:ss")))
          << QStringLiteral("Application: %1").arg(ApplicationPath())
          << QStringLiteral("Error message:")
          << ErrorBoxText(e)
          << QStringLiteral("Error Object created:")
          << QStringLiteral("GENCODE     : %1").arg(e.GENCODE)
          << QStringLiteral("SUBSYSTEM   : %1").arg(oneLine(e.SUBSYSTEM))
          << QStringLiteral("SUBCODE     : %1").arg(e.SUBCODE)
          << QStringLiteral("OPERATION   : %1").arg(oneLine(e.OPERATION))
          << QStringLiteral("FUNCNAME    : %1").arg(oneLine(e.FUNCNAME))
          << QStringLiteral("FILENAME    : %1").arg(oneLine(e.FILENAME))
          << QStringLiteral("ARGS        : %1").arg(oneLine(quotedArgs(e.ARGS)))
          << QStringLiteral("DESCRIPTION : %1").arg(oneLine(e.DESCRIPTION))
          << QStringLiteral("CANRETRY    : %1").arg(yesNo(e.CANRETRY))
          << QStringLiteral("CANDEFAULT  : %1").arg(yesNo(e.CANDEFAULT))
          << QStringLiteral("WARNING     : %1").arg(yesNo(e.WARNING))
          << QStringLiteral("CALLSTACK   : %1").arg(oneLine(e.CALLSTACK.join(QStringLiteral(" <- "))));
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

bool AppendErrorLog(const ERRORINFO& error)
{
    disk::Stream f(ErrorLogPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append).isYes())
        return false;
    const QByteArray bytes = ErrorLogEntry(error, QDateTime::currentDateTime()).toUtf8();
    const bool ok = f.write(bytes).isYes();
    return f.flush().isYes() && ok;
}

namespace {
// With no box to ask in, an error is ignored when it allows it (it is in the
// log already), otherwise the program ends.
ErrorChoice noBox(const ERRORINFO& error)
{
    return error.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
}
void exitWith(int code)
{
    std::exit(code);
}
} // namespace

SEAM<std::function<ErrorChoice(const ERRORINFO&)>>& ErrorUi()
{
    static SEAM<std::function<ErrorChoice(const ERRORINFO&)>> ui("ErrorUi", noBox);
    return ui;
}

SEAM<std::function<void(int)>>& ErrorQuitAction()
{
    static SEAM<std::function<void(int)>> quit("ErrorQuitAction", exitWith);
    return quit;
}

namespace {
int& errorBoxDepth()
{
    static int depth = 0;
    return depth;
}
} // namespace

bool ErrorBoxShowing()
{
    return errorBoxDepth() > 0;
}

namespace {
ERRORCAPTURE*& innermostCapture()
{
    thread_local ERRORCAPTURE* inner = nullptr;
    return inner;
}
} // namespace

ERRORCAPTURE::ERRORCAPTURE() : outer_(innermostCapture())
{
    innermostCapture() = this;
}

ERRORCAPTURE::~ERRORCAPTURE()
{
    innermostCapture() = outer_;
}

QString ERRORCAPTURE::CAUSE() const
{
    for (const ERRORINFO& e : errors_)
        if (!e.DESCRIPTION.isEmpty())
            return e.DESCRIPTION;
    return QString();
}

QString ERRORCAPTURE::WITHCAUSE(const QString& text) const
{
    return TextWithCause(text, CAUSE());
}

QString CauseSentence(const QString& cause)
{
    QString s = cause.trimmed();
    if (s.isEmpty())
        return s;
    // The first word names a file when it holds a dot or a folder's slash
    // (its own punctuation at its end aside): it keeps its letter case.
    qsizetype end = 0;
    while (end < s.size() && !s.at(end).isSpace())
        ++end;
    QString first = s.left(end);
    while (!first.isEmpty() && QStringLiteral(":;,").contains(first.back()))
        first.chop(1);
    const bool fileName = first.contains(QLatin1Char('.')) || first.contains(QLatin1Char('/'))
                          || first.contains(QLatin1Char('\\'));
    if (!fileName && s.at(0).isLower())
        s[0] = s.at(0).toUpper();
    if (!QStringLiteral(".!?").contains(s.back()))
        s += QLatin1Char('.');
    return s;
}

QString TextWithCause(const QString& text, const QString& cause)
{
    // Held already, as it was given or as a sentence.
    if (cause.trimmed().isEmpty() || text.contains(cause.trimmed(), Qt::CaseInsensitive))
        return text;
    return text + QLatin1Char('\n') + CauseSentence(cause);
}

namespace {
ERRORONCE*& innermostOnce()
{
    thread_local ERRORONCE* inner = nullptr;
    return inner;
}

// The file an error is about, as one key however its name was spelled.
QString fileKey(const QString& file)
{
    if (file.trimmed().isEmpty())
        return QString();
    return QDir::cleanPath(QDir(DataFolder()).absoluteFilePath(file)).toLower();
}
} // namespace

static ERRORWATCH*& innermostWatch()
{
    static thread_local ERRORWATCH* watch = nullptr;
    return watch;
}

ERRORWATCH::ERRORWATCH() : outer_(innermostWatch())
{
    innermostWatch() = this;
}

ERRORWATCH::~ERRORWATCH()
{
    innermostWatch() = outer_;
}

ERRORONCE::ERRORONCE() : outer_(innermostOnce())
{
    innermostOnce() = this;
}

ERRORONCE::~ERRORONCE()
{
    innermostOnce() = outer_;
}

bool ErrorOnlyTold(const ERRORINFO& error)
{
    return error.WARNING && error.CANDEFAULT && !error.CANRETRY;
}

ErrorChoice RaiseError(const ERRORINFO& raised)
{
    const ERRORINFO error = WithCallContext(raised);
    AppendErrorLog(error);
    // A writer that reports its own failure keeps the error for its message:
    // no box, and the operation fails as when the error is ignored.
    if (ERRORCAPTURE* capture = innermostCapture()) {
        capture->errors_.append(error);
        return ErrorChoice::Ignore;
    }
    // An error raised while the program is already ending (for example by closing
    // the tables) is logged only; the end already under way goes on.
    if (quitting())
        return error.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;

    // A file already told (and ignored) in this opening of a window is not
    // told again; a retry the user asked for is asked about again.
    ERRORONCE* const once = error.CANDEFAULT ? innermostOnce() : nullptr;
    const QString key = once ? fileKey(error.FILENAME) : QString();
    if (!key.isEmpty())
        for (const ERRORONCE* o = once; o; o = o->outer_)
            if (o->shown_.contains(key))
                return ErrorChoice::Ignore;

    // Windows ask while the box is up (a layout window then refuses to
    // close, so the table object that raised the error outlives it).
    for (ERRORWATCH* w = innermostWatch(); w; w = w->outer_)
        ++w->shown_;
    ++errorBoxDepth();
    ErrorChoice choice = ErrorUi()(error);
    --errorBoxDepth();
    // A choice the error does not allow ends the program. A warning that
    // may be ignored (a change done, only not proven on the disk) never
    // ends it: it is told, and the program goes on.
    if ((choice == ErrorChoice::Retry && !error.CANRETRY) || (choice == ErrorChoice::Ignore && !error.CANDEFAULT))
        choice = ErrorChoice::Quit;
    if (choice == ErrorChoice::Quit && ErrorOnlyTold(error))
        choice = ErrorChoice::Ignore;
    if (choice == ErrorChoice::Ignore && !key.isEmpty())
        once->shown_.append(key);
    if (choice != ErrorChoice::Quit)
        return choice;

    const int code = exitCodeFor(error.GENCODE);
    quitting() = true;
    ErrorQuitAction()(code);
    quitting() = false;      // an installed action that returns (tests) lets the program go on
    return ErrorChoice::Quit;
}
