// The set in use by a layout window: loading it from bsets.dbf (GETSETS) and
// the set command (SELECTSET), which binds another set through the set
// manager. The window keeps the five column headers (AHEAD) and each
// column's usable items in item order (ACOL1 .. ACOL5); the card grids deal
// from them, the print dialog reads LSETCOMPLETE and NSETBOXES.
#include "editor/bingo.h"

#include "fields/core/setinuse.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/dbquiet.h"
#include "platform/sys/error.h"
#include "render/card_grid.h"
#include "sets/core/setstore.h"
#include "sets/setmanager_dlg.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <algorithm>
#include <memory>
#include <optional>

// The read's outcome (SETREADOUTCOME): unless READ, nothing was read (another
// workstation kept the set's records locked past the wait, or bsets.dbf or
// a lock of the set could not be had). The set command keeps the set the
// window had; the opening of a layout leaves the window with no set.
struct BINGO::READSET : SETREADOUTCOME {
    SETREAD READ;
    QString NAME;                                     // the set's name, trimmed
    bool MEMOFAULTS = false;                          // bsets.dbt did not hold the texts as stored (told)
    std::array<std::optional<SETITEM>, 5> HEAD;       // the header of each found column
    std::array<QList<SETITEM>, 5> COLUMNS;            // the usable items of each found column
    QString LOOKFAULT;                                // the first picture that could not be looked at, and why
};

BINGO::READSET BINGO::readSet(const QString& name, bool tellMemoFaults)
{
    // A read not made counts as told only when the engine's box told it in
    // this try: the engine tells a journal it cannot settle once in a run.
    const ERRORWATCH watch;
    READSET out = readSetTold(name, tellMemoFaults);
    if (out.STATE == SETREADSTATE::NOTREAD && out.TOLD && watch.SHOWN() == 0)
        out.TOLD = false;
    return out;
}

BINGO::READSET BINGO::readSetTold(const QString& name, bool tellMemoFaults)
{
    READSET out;
    out.NAME = TrimBlanks(name);
    // A delete of a set at another workstation is waited for (its pack holds
    // the table for its exclusive use): past the wait, nothing is read, and
    // the window says so as for a set held elsewhere.
    // An opening that fails for another cause (a settling of the table
    // refused, another workstation's roll-back outlasting the wait, a call
    // that failed) reads nothing either: told by the table engine.
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, true);
    static_cast<SETREADOUTCOME&>(out) = SetsTableOutcome(how, *opened);
    if (how != SETSOPEN::OPENED)
        return out;
    BSETS& bsets = *opened;
    // A save of the set in progress is waited for: the set is read whole,
    // or not at all when the wait gives up or a lock cannot be taken.
    if (SETHOLD hold = HoldSetForReading(bsets, out.NAME, NameCase::Significant); !hold) {
        static_cast<SETREADOUTCOME&>(out) = SetHoldOutcome(hold);
        bsets.CLOSE();
        return out;
    }
    // A record or a text that could not be read leaves the set not read:
    // no card is dealt, and nothing printed, from a set read in part.
    auto notRead = [&](const QString& why) {
        const QString name = out.NAME;
        out = READSET{};
        out.NAME = name;
        out.STATE = SETREADSTATE::NOTREAD;
        out.CAUSE = why.isEmpty() ? QStringLiteral("bsets.dbf: a record of the set could not be read.") : why;
        out.TOLD = !DbQuiet() && !why.isEmpty();
        bsets.UNLOCK();
        bsets.CLOSE();
        return out;
    };
    QList<int> records;                               // the column records read (0: none)
    for (int c = 1; c <= 5; ++c) {
        bsets.GOTOP();
        // Looked up as stored: trimmed on both sides, letter case significant.
        const RECORDLOOK look = LookUpSetColumn(bsets, out.NAME, QString::number(c), NameCase::Significant);
        if (look.NOTREAD())
            return notRead(look.CAUSE);
        if (!look.FOUND()) {
            records << 0;
            continue;
        }
        records << bsets.RECNO();
        const size_t i = size_t(c - 1);
        out.READ.FOUND[i] = true;
        if (c == 1) {
            const FieldRead size = bsets.FIELDGET(QStringLiteral("XSIZ"));
            if (!size.isRead())
                return notRead(size.cause());
            out.READ.XSIZ = int(*size.number());
        }
        SETCOLUMN column;
        if (QString unread; !GETCOL(column, bsets, &unread))
            return notRead(unread);
        const SETBOX& h = column[0];
        out.HEAD[i] = SETITEM{h.TEXTSPEC, h.TEXT, h.IMAGESPEC, h.IMAGEFILE, 0, 0};
        for (int n = 1; n < COLUMNBOXES; ++n) {
            const SETBOX& b = column[size_t(n)];
            const DiskAnswer usable = BoxUsable(b);
            if (usable.isYes()) {
                out.COLUMNS[i].append(SETITEM{b.TEXTSPEC, b.TEXT, b.IMAGESPEC, b.IMAGEFILE, c, n});
            } else {
                ++out.READ.UNUSABLE[i];
                if (usable.unknown() && out.LOOKFAULT.isEmpty())
                    out.LOOKFAULT = usable.why;
            }
        }
    }
    // Texts the memo file does not hold as stored would show and print
    // without a word: told once per read, while the set is still held (and
    // once per opening of a layout, whose window reads two sets).
    if (tellMemoFaults)
        out.MEMOFAULTS = !TellSetMemoFaults(bsets.FULLPATH(), records, out.NAME);
    bsets.CLOSE();
    return out;
}

void BINGO::tellNoSet(const QString& name, const SETREADOUTCOME& why)
{
    // A window open to view only has no Select Set.
    const QString again = record_.LVIEWONLY ? QStringLiteral("Close the window and open the layout again to read it.")
                                            : QStringLiteral("Select Set (in SELECT MODE) reads it again.");
    // A cause the table engine told already is not told again.
    if (SetReadToldAlready(why))
        return;
    WARNINGBOX(this, SetReadFaultTitle(why),
               SetReadFaultText(name, why)
                   + QStringLiteral("\n\nThe layout window has no set: its card grids stay empty and nothing can be "
                                    "printed until the set is read. ")
                   + again);
}

void BINGO::takeSet(const READSET& set, bool keepMissing)
{
    while (model_.HEAD.size() < 5)
        model_.HEAD.append(SETITEM{});
    for (size_t i = 0; i < 5; ++i) {
        if (set.HEAD[i]) {
            model_.HEAD[qsizetype(i)] = *set.HEAD[i];
            model_.COLUMNS[i] = set.COLUMNS[i];
        } else if (!keepMissing) {
            model_.HEAD[qsizetype(i)] = SETITEM{};
            model_.COLUMNS[i].clear();
        }
    }
    const SETSTATE state = SetStateOf(set.READ);
    model_.SETNOTREAD.clear();
    model_.LSETCOMPLETE = state.LSETCOMPLETE;
    model_.NSETBOXES = state.NSETBOXES;
    model_.NSETITEMS = SetItemsOf(set.READ);
}

bool BINGO::GETSETS()
{
    const QString name = TrimBlanks(model_.CSETN);
    std::shared_ptr<const READSET> read;
    if (openingSet_.ACTIVE && openingSet_.READ && openingSet_.NAME == name) {
        read = openingSet_.READ;
    } else {
        read = std::make_shared<const READSET>(readSet(model_.CSETN, !openingSet_.MEMOTOLD));
        if (openingSet_.ACTIVE) {
            openingSet_.MEMOTOLD = openingSet_.MEMOTOLD || read->MEMOFAULTS;
            openingSet_.NAME = name;
            openingSet_.READ = read;
        }
    }
    const READSET& set = *read;
    if (!set.ISREAD()) {
        // Nothing of the set was read, and what the window holds is another
        // set's (the one it read first at its opening): it deals from no set.
        // Its card grids stay empty and Print refuses, until the set is read.
        // The opening tells it once it knows the set it ends with.
        model_.HEAD = QList<SETITEM>(5);
        for (QList<SETITEM>& column : model_.COLUMNS)
            column.clear();
        model_.LSETCOMPLETE = false;
        model_.NSETBOXES = 0;
        model_.NSETITEMS = 0;
        // The model keeps why: a print tells it, never a set of no items.
        model_.SETNOTREAD = SetReadFaultText(set.NAME, set);
        if (openingSet_.ACTIVE) {
            openingSet_.BUSYNAME = set.NAME;
            openingSet_.BUSYHOLD = set;
        } else {
            tellNoSet(set.NAME, set);
        }
        return false;
    }
    model_.SETNOTREAD.clear();
    // A set that bsets.dbf does not hold at all (deleted since the layout was
    // saved) leaves the window with the set it held; a column that is missing
    // keeps its items but makes the set incomplete.
    if (set.READ.ANYFOUND()) {
        openingSet_.BUSYNAME.clear();
        takeSet(set, true);
    } else if (std::all_of(model_.COLUMNS.begin(), model_.COLUMNS.end(), [](const QList<SETITEM>& c) { return c.isEmpty(); })) {
        // No set was ever read: nothing to deal from.
        model_.LSETCOMPLETE = false;
        model_.NSETBOXES = 0;
        model_.NSETITEMS = 0;
    }
    return set.READ.FOUND == std::array<bool, 5>{true, true, true, true, true};
}

bool BINGO::SELECTSET()
{
    const SETCHOICE choice = ASKSET(this, model_.CSETN);
    if (!choice.CHOSEN)
        return false;
    setChanged_ = true;
    const QString name = TrimBlanks(choice.SID);
    const READSET set = readSet(name);
    // A set that was not read (another workstation changing it, bsets.dbf
    // or a lock of it that could not be had) is not taken, nor told to be
    // incomplete: the window keeps its set, its grids and its completeness,
    // and says why, unless the table engine told the cause already.
    if (!set.ISREAD()) {
        if (!SetReadToldAlready(set))
            WARNINGBOX(this, SetReadFaultTitle(set),
                       SetReadFaultText(name, set) + QStringLiteral("\n\nThe layout window keeps the set it had."));
        return false;
    }
    // An incomplete set is refused before it replaces anything: the window
    // keeps the set it had, its grids and its completeness.
    if (!SetIsUsable(SetStateOf(set.READ)) || !set.READ.ANYFOUND()) {
        // A picture that could not be looked at makes its box unusable: say
        // so, as the set may be complete on the disk.
        WARNINGBOX(this, QStringLiteral("Set is not complete"),
                   QStringLiteral("The ") + name + QStringLiteral(" set is incomplete and can not be used.")
                       + (set.LOOKFAULT.isEmpty()
                              ? QString()
                              : QStringLiteral("\n\nA picture of the set cannot be looked at: %1").arg(set.LOOKFAULT)));
        return false;
    }
    model_.CSETN = name;
    takeSet(set, false);
    if (edit_.ORECT && dynamic_cast<BCONTROL*>(edit_.OSELEDIT.GET())) {
        REMOVEBAND();
        edit_.OSELEDIT = nullptr;
    }
    __RELOAD();
    edit_.LCHANGE = true;
    return true;
}
