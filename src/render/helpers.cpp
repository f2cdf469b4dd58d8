/*
 * Window-free logic behind the window helpers: the mode status text, the close question's title
 * and answer, the list prefix search and the five-piece sort key. The window side comes in as
 * callbacks, so each works without a window.
 */
#include "render/helpers.h"

#include <algorithm>
#include <array>

QString WinStatusText(const std::function<bool(int command)>& isDisabled)
{
    if (!isDisabled)
        return QStringLiteral(" ");
    const struct {
        int command;
        const char* text;
    } modes[] = {
        {CMDFORMVIEW, "PREVIEW MODE - Click '?' for options"},
        {CMDEDITFORM, "TEXT MODE - Click '?' for options"},
        {CMDEDITLAYOUT, "SELECT MODE - Click '?' for options"},
        {CMDEDITBACK, "BACKGROUND MODE - Click '?' for options"},
    };
    // The first disabled mode in table order wins, so when several are disabled the earlier
    // entry's text is shown.
    for (const auto& m : modes)
        if (isDisabled(m.command))
            return QString::fromLatin1(m.text);
    return QStringLiteral(" ");
}

QString SaverTitle(const QString& title)
{
    const QString t = title.trimmed();
    return t.isEmpty() ? QStringLiteral("Changes have been made.") : t;
}

int SaverAnswer(bool yes, bool no)
{
    if (yes)
        return 1;
    if (no)
        return 2;
    return 3;
}

int FindItemCs(int count, const std::function<QString(int)>& select, const QString& text)
{
    const QString wanted = text.trimmed();
    for (int i = 1; i <= count; ++i) {
        const QString item = select(i).trimmed();
        // An empty wanted text matches at i = 1 whenever count is at least 1.
        if (wanted.isEmpty() || item.startsWith(wanted, Qt::CaseSensitive))
            return i;
    }
    // Also reached when count is 0 or less, so the selection is cleared then too.
    select(0);
    return 0;
}

QString SORT5(const QString& text)
{
    std::array<QString, 5> pieces;
    for (int i = 0; i < 5; ++i)
        pieces[size_t(i)] = text.mid(2 * i, 2);
    // Comparison is by code units, so "07" sorts before "31" and a short piece such as "1" before
    // "10".
    std::sort(pieces.begin(), pieces.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    QString out;
    out.reserve(10);
    for (const QString& p : pieces)
        out += p;
    return out;
}
