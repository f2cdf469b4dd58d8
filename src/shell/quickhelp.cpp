#include "shell/quickhelp.h"

#include "platform/files/files.h"
#include "platform/sys/cp1252.h"
#include "render/rich_field.h"

#include <QFile>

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
    MULTIRICH* page = PAGE();
    if (page && !file.trimmed().isEmpty() && FileExists(file)) {
        QFile f(ResolvePath(file));
        if (f.size() <= QuickHelpMaxPageBytes && f.open(QIODevice::ReadOnly)) {
            // The page's bytes as the rich-edit control reads them: one
            // character per byte of the code page.
            page->VALUE(cp1252::Decode(f.readAll()));
            pageRead_ = page->LASTREAD().ok;
            page->SETSELECTION(0, 0);
        }
    }
    // The focus holder takes the focus, so the page shows no caret.
    if (CONTROL* holder = CONTROLBYID(101))
        holder->SETFOCUS();
}

void QUICKHELP::SHOWPAGE(WINDOW* owner, const QString& page, const QString& caption)
{
    const auto viewer = MAKEOWNED<QUICKHELP>(owner, DataFolder() + page);
    viewer->CAPTION(caption);
    viewer->SHOW();
}
