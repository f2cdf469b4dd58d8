#include "shell/quickhelp.h"

#include "platform/files/files.h"
#include "platform/sys/cp1252.h"
#include "render/rich_field.h"
#include "shell/core/helpcmds.h"

#include "platform/disk/stream.h"

QUICKHELP::QUICKHELP(WINDOW* owner, const QString& file)
    : DIALOGWINDOW((RegisterRichEditClasses(), owner), QStringLiteral("QuickHelp"), true)
{
    CAPTION(QStringLiteral("Dialog Caption"));
    if (MULTIRICH* page = PAGE()) {
        page->READONLY(true);
        page->AUTOURLDETECT(false);
        page->BACKGROUND(233, 244, 254);
    }
    POSTINIT(owner, file);
}

MULTIRICH* QUICKHELP::PAGE() const { return CONTROLWITHID<MULTIRICH>(100); }

void QUICKHELP::POSTINIT(WINDOW* owner, const QString& file)
{
    (void)owner;
    pageRead_ = false;
    fault_.clear();
    MULTIRICH* page = PAGE();
    if (page && !file.trimmed().isEmpty()) {
        const DiskAnswer there = FileThere(file);
        if (there.unknown()) {
            fault_ = QStringLiteral("the file cannot be read (%1)").arg(there.why);
        } else if (there.isNo()) {
            fault_ = QStringLiteral("the file is missing");
        } else {
            // Its size is that of the file opened (no second look by name).
            disk::Stream f(ResolvePath(file));
            if (!f.open(QIODevice::ReadOnly).isYes())
                fault_ = QStringLiteral("the file cannot be read (%1)").arg(f.cause());
            else if (f.size() > QuickHelpMaxPageBytes)
                fault_ = QStringLiteral("the file is larger than any page (%1 bytes)").arg(f.size());
            else if (const disk::Bytes read = f.readAll(); !read.isYes())
                fault_ = QStringLiteral("the file cannot be read (%1)").arg(f.cause());
            else
                showPage(page, read.bytes);
        }
    }
    // The focus holder takes the focus, so the page shows no caret.
    if (CONTROL* holder = CONTROLBYID(101))
        holder->SETFOCUS();
}

void QUICKHELP::showPage(MULTIRICH* page, const QByteArray& bytes)
{
    fault_ = QuickHelpPageFault(bytes);
    if (!fault_.isEmpty())
        return;
    // The page's bytes as the rich-edit control reads them: one character
    // per byte of the code page.
    page->VALUE(cp1252::Decode(bytes));
    const RtfReadResult read = page->LASTREAD();
    pageRead_ = read.ok;
    if (!read.ok) {
        // Rich text the reader refuses is never shown as its raw text.
        fault_ = QStringLiteral("the rich-text reader refuses it (%1)").arg(read.error.trimmed().chopped(
            read.error.trimmed().endsWith(QLatin1Char('.')) ? 1 : 0));
        page->VALUE(QString());
        return;
    }
    page->SETSELECTION(0, 0);
}

QString QUICKHELP::FAULTMESSAGE(const QString& page) const
{
    return fault_.isEmpty() ? QString() : PageFaultMessage(QStringLiteral("quick-help page"), page, fault_);
}

void QUICKHELP::SHOWPAGE(WINDOW* owner, const QString& page, const QString& caption)
{
    const auto viewer = MAKEOWNED<QUICKHELP>(owner, DataFolder() + page);
    viewer->CAPTION(caption);
    // A page that cannot be shown is told once, by name, in place of an
    // empty or garbled viewer.
    if (const QString message = viewer->FAULTMESSAGE(page); !message.isEmpty()) {
        WARNINGBOX(owner, caption, message);
        return;
    }
    viewer->SHOW();
}
