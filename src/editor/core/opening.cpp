/*
 * Pure rules for opening, captioning, saving and closing a layout window, keyed by the
 * four-character format code. They cover parsing a selection code into a format and key, deriving
 * the format family and its card-grid limit, the default grid boxes of particular formats, and the
 * command that reopens the chooser. They also give the captions at each stage, the quick-help
 * page, the step a close request takes, and the check of a link target.
 */
#include "editor/core/opening.h"

#include <QUrl>

SELECTIONCODE ParseSelectionCode(const QString& code)
{
    SELECTIONCODE out;
    // Only the first four characters form the format; an empty code leaves CFORMAT as it was.
    const QString c = code.left(4);
    if (!c.isEmpty())
        out.CFORMAT = c.startsWith(QLatin1String("BI")) ? c : QStringLiteral("BI01");
    // Fifth character: absent or blank gives -1, a digit gives its value ('3' gives 3), anything
    // else gives 0.
    if (code.size() < 5 || code.at(4) == QLatin1Char(' '))
        out.NKEY = -1;
    else
        out.NKEY = code.at(4) >= QLatin1Char('0') && code.at(4) <= QLatin1Char('9') ? code.at(4).unicode() - '0' : 0;
    return out;
}

QString FormatFamily(const QString& foid)
{
    // E.g. "BI21" gives family "BI2".
    return foid.left(3);
}

int FamilyCardGridLimit(const QString& cformat)
{
    // BI1 and BI4 allow one grid, BI2 two, BI3 three; any other format gives 0, meaning no limit.
    if (cformat.startsWith(QLatin1String("BI1")) || cformat.startsWith(QLatin1String("BI4")))
        return 1;
    if (cformat.startsWith(QLatin1String("BI2")))
        return 2;
    if (cformat.startsWith(QLatin1String("BI3")))
        return 3;
    return 0;
}

bool CanAddCardGrid(const QString& cformat, int numBoards, bool outOfObjects)
{
    // Running out of slots blocks adding even when the family allows more grids.
    if (outOfObjects)
        return false;
    return CanDeleteCardGrid(cformat, numBoards);
}

bool CanDeleteCardGrid(const QString& cformat, int numBoards)
{
    const int limit = FamilyCardGridLimit(cformat);
    // E.g. BI2 with 1 grid: 1 < 2 gives true; with 2 grids, false. A limit of 0 always gives true.
    return limit == 0 || numBoards < limit;
}

bool CardGridsMove(const QString& cformat)
{
    return cformat.startsWith(QLatin1String("BI5"));
}

namespace {
// The format families of the Selection commands, each with its command.
constexpr std::pair<const char*, const char*> kFamilies[] = {
    {"BI1", "OPENBINGO1"}, {"BI2", "OPENBINGO2"}, {"BI3", "OPENBINGO3"},
    {"BI4", "OPENBINGOPOPOUT"}, {"BI5", "OPENBINGOCUSTOM"},
};
} // namespace

bool IsChooserFamily(const QString& foid)
{
    for (const auto& family : kFamilies)
        if (FormatFamily(foid) == QLatin1String(family.first))
            return true;
    return false;
}

QString ReopenCommand(const QString& cformat, int nkey, bool quitting)
{
    // A positive key, quitting, or no format gives no reopen; a key of -1 or 0 allows one.
    if (cformat.isEmpty() || nkey > 0 || quitting)
        return QString();
    for (const auto& [prefix, command] : kFamilies)
        if (cformat.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(command);
    return QString();
}

QList<CANVASBOX> DefaultCardGrids(const QString& cformat)
{
    QString id = cformat;
    // Trailing blanks are stripped so a padded "BI10  " still matches; leading blanks are not.
    while (id.endsWith(QLatin1Char(' ')))
        id.chop(1);
    // Width x height at x, y, in the order added.
    auto grid = [](int w, int h, int x, int y) { return CANVASBOX{x, y, w, h}; };
    if (id == QLatin1String("BI10"))
        return {grid(433, 522, 90, 107)};
    if (id == QLatin1String("BI11"))
        return {grid(430, 463, 170, 73)};
    if (id == QLatin1String("BI20"))
        return {grid(361, 433, 412, 72), grid(361, 433, 18, 72)};
    if (id == QLatin1String("BI21"))
        return {grid(328, 332, 145, 21), grid(328, 332, 145, 356)};
    if (id == QLatin1String("BI30"))
        return {grid(315, 340, 662, 96), grid(315, 340, 343, 96), grid(315, 340, 23, 96)};
    if (id == QLatin1String("BI31"))
        return {grid(310, 300, 139, 626), grid(310, 300, 139, 19), grid(310, 300, 139, 322)};
    if (id == QLatin1String("BI32"))
        return {grid(244, 303, 529, 111), grid(244, 303, 273, 111), grid(244, 303, 18, 111)};
    if (id == QLatin1String("BI40"))
        return {grid(470, 525, 68, 108)};
    // Every other format starts with no card grids.
    return {};
}

QString CaptionOpening()
{
    return QStringLiteral("Bingo Card - ");
}

QString CaptionAfterLoad(const QString& clayout)
{
    return QStringLiteral("Bingo Card  -  ") + TrimBlanks(clayout);
}

QString CaptionAfterRebuild(const QString& fode, const QString& clayout)
{
    return QStringLiteral("Bingo ") + TrimBlanks(fode) + QStringLiteral("  -  ") + TrimBlanks(clayout);
}

QString CaptionAfterSave(const QString& fode, const QString& clayout)
{
    return QStringLiteral("Bingo Card ") + TrimBlanks(fode) + QStringLiteral("  -  ") + TrimBlanks(clayout);
}

QString QuickHelpPage(const QString& clayout)
{
    // A layout name that is empty or all blanks counts as new.
    return TrimBlanks(clayout).isEmpty() ? QStringLiteral("qhfiles\\bingo_card_layout_New.rtf")
                             : QStringLiteral("qhfiles\\bingo_card_layout_Open.rtf");
}

CLOSESTEP QueryCloseStep(bool busy, bool errorBoxShown, bool changed)
{
    // Busy outranks an error box, which outranks unsaved changes.
    if (busy)
        return CLOSESTEP::REFUSETONE;
    if (errorBoxShown)
        return CLOSESTEP::REFUSE;
    return changed ? CLOSESTEP::ASK : CLOSESTEP::ALLOW;
}

bool CloseAfterSaver(int answer, bool saved)
{
    // Answer 1 closes only if the save succeeded, answer 2 closes without saving, and any other
    // answer keeps the window.
    if (answer == 1)
        return saved;
    return answer == 2;
}

bool CanSave(const QString& cformat)
{
    return !cformat.isEmpty();
}

QString LinkTarget(const QString& target)
{
    const QString text = target.trimmed();
    // The target is trimmed first, then capped at 2048 characters; any control character or inner
    // whitespace refuses it.
    if (text.isEmpty() || text.size() > 2048)
        return QString();
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSpace())
            return QString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    // mailto needs a non-empty path and http or https needs a host; every other scheme is refused.
    // Accepted targets come back in QUrl's own string form.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QString() : url.toString();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url.toString();
    return QString();
}
