/*
 * Holds the 42 slot entries in a fixed array; slots are numbered from 1 outside and indexed n - 1
 * inside. Compression moves every object to the front in its order and resets the rest.
 * MOVETOFRONT, MOVETOBACK and DELETEOBJECT end with it, so afterwards the objects fill slots 1 to
 * k without gaps. The queries on boards, serials and randoms ask each slot's kind. The build
 * passes group the slots by their kind's BUILDORDER.
 */
#include "layout/layoutslots.h"

#include "layout/kindtable.h"
#include "platform/sys/softcheck.h"

#include <algorithm>
#include <atomic>
#include <map>

// The counter starts at 1 and is shared by every LAYOUTSLOTS, so 0, which SLOTOFKEY returns for no
// match, is never issued as a key.
quint64 LAYOUTSLOTS::NEWKEY()
{
    static std::atomic<quint64> next{1};
    return next++;
}

const LAYOUTSLOTS::ENTRY& LAYOUTSLOTS::AT(int n) const
{
    // Any invalid n gets this one shared empty entry.
    static const ENTRY none;
    return CVD_CHECK(VALID(n), "a slot number from 1 to 42") ? m_slots[size_t(n - 1)] : none;
}

LAYOUTSLOTS::ENTRY& LAYOUTSLOTS::AT(int n)
{
    // Writes through an invalid number land in this scratch entry. It is reset on each such call,
    // so one stray write never shows up in the next.
    static ENTRY scratch;
    if (CVD_CHECK(VALID(n), "a slot number from 1 to 42"))
        return m_slots[size_t(n - 1)];
    scratch = ENTRY();
    return scratch;
}

void LAYOUTSLOTS::CLEAR()
{
    for (ENTRY& e : m_slots)
        e = ENTRY();
}

void LAYOUTSLOTS::LOAD(const LAYOUTFIELDS& fields)
{
    CLEAR();
    for (int n = 1; n <= COUNT; ++n) {
        ENTRY& e = m_slots[size_t(n - 1)];
        // QList::value gives an empty string past the end, so a short OB or OT list leaves the
        // missing slots blank. A blank descriptor is replaced by the default OBJECTSPEC.
        e.SPEC = OBJECTSPEC(fields.OB.value(n - 1));
        if (e.SPEC.ISBLANK())
            e.SPEC = OBJECTSPEC();
        // STORED keeps the record's raw OT text, while TEXT holds what the kind makes of it.
        e.STORED = fields.OT.value(n - 1);
        e.TEXT = LoadedSlotText(e.SPEC, e.STORED);
    }
}

// Returns the first free slot. When all 42 are taken it returns 0 and raises m_outOfObjects, which
// DELETEOBJECT of a valid slot clears again.
int LAYOUTSLOTS::GETOPENLAYOUTNO()
{
    for (int n = 1; n <= COUNT; ++n)
        if (m_slots[size_t(n - 1)].ISFREE())
            return n;
    m_outOfObjects = true;
    return 0;
}

void LAYOUTSLOTS::COMPRESSLAYOUT()
{
    // The partition is stable, so objects in slots 1, 3 and 5 become slots 1, 2 and 3 in the same
    // order. Each blank slot is then reset, which drops its text and key.
    std::stable_partition(m_slots.begin(), m_slots.end(), [](const ENTRY& e) { return !e.SPEC.ISBLANK(); });
    for (ENTRY& e : m_slots)
        if (e.SPEC.ISBLANK())
            e = ENTRY();
}

bool LAYOUTSLOTS::MOVETOFRONT(int n)
{
    if (!VALID(n))
        return false;
    // Entry n becomes slot 1, and slots 1 to n - 1 shift down one place: with n = 3, A B C D
    // becomes C A B D.
    std::rotate(m_slots.begin(), m_slots.begin() + (n - 1), m_slots.begin() + n);
    COMPRESSLAYOUT();
    return true;
}

bool LAYOUTSLOTS::MOVETOBACK(int n)
{
    if (!VALID(n))
        return false;
    // Entry n moves to slot 42 and the later slots shift up. Compression then puts it right behind
    // the last object: A B C followed by blanks, moving 1, gives B C A.
    std::rotate(m_slots.begin() + (n - 1), m_slots.begin() + n, m_slots.end());
    COMPRESSLAYOUT();
    return true;
}

bool LAYOUTSLOTS::DELETEOBJECT(int n)
{
    // Returns true only when an object stood in the slot. Compression runs even for an invalid n.
    bool gone = false;
    if (VALID(n)) {
        gone = !m_slots[size_t(n - 1)].SPEC.ISBLANK();
        m_slots[size_t(n - 1)] = ENTRY();
        m_outOfObjects = false;
    }
    COMPRESSLAYOUT();
    return gone;
}

int LAYOUTSLOTS::FIND(const std::function<bool(int n, const ENTRY&)>& test) const
{
    for (int n = 1; n <= COUNT; ++n)
        if (test(n, m_slots[size_t(n - 1)]))
            return n;
    return 0;
}

int LAYOUTSLOTS::SLOTOFKEY(quint64 key) const
{
    return FIND([key](int, const ENTRY& e) { return e.KEY == key; });
}

bool LAYOUTSLOTS::ISBACKGROUND() const
{
    return FIND([](int, const ENTRY& e) { return IsBackgroundImage(e.SPEC); }) > 0;
}

int LAYOUTSLOTS::GETNUMBOARDS() const
{
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const ENTRY& e) {
        const LAYOUTKIND* kind = LAYOUTKINDS::OF(e.SPEC);
        return kind && kind->DEALSBOARD(e.SPEC);
    }));
}

bool LAYOUTSLOTS::ISNUM() const
{
    return FIND([](int, const ENTRY& e) {
               const LAYOUTKIND* kind = LAYOUTKINDS::OF(e.SPEC);
               return kind && kind->PRINTSSERIAL(e.SPEC);
           }) > 0;
}

bool LAYOUTSLOTS::ISRAND() const
{
    return FIND([](int, const ENTRY& e) {
               const LAYOUTKIND* kind = LAYOUTKINDS::OF(e.SPEC);
               return kind && kind->PRINTSRANDOM(e.SPEC);
           }) > 0;
}

namespace {

// One pass per build order of the kinds present, in ascending order; the
// members of a pass in its direction.
QList<BUILDPASS> Passes(const std::array<LAYOUTSLOTS::ENTRY, LAYOUTSLOTS::COUNT>& all, bool reload)
{
    // Keys sort by ORDER, then direction, then AFTERSET. Within one order an upward pass therefore
    // comes before a downward one, and a pass built before the set is bound comes before one built
    // after it.
    struct KEY {
        int ORDER;
        bool DOWNWARDS;
        bool AFTERSET;
        auto operator<=>(const KEY&) const = default;
    };
    std::map<KEY, QList<int>> passes;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        const LAYOUTKIND* kind = LAYOUTKINDS::OF(all[size_t(n - 1)].SPEC);
        if (!kind)
            continue;
        const BUILDORDER b = kind->BUILDPASS();
        passes[KEY{b.ORDER, reload ? b.RELOADDOWNWARDS : b.LOADDOWNWARDS, b.AFTERSET}] << n;
    }
    QList<BUILDPASS> out;
    for (auto& [key, members] : passes) {
        if (key.DOWNWARDS)
            std::reverse(members.begin(), members.end());
        out.append({members, key.AFTERSET});
    }
    return out;
}

} // namespace

QList<BUILDPASS> LAYOUTSLOTS::LOADPASSES() const
{
    return Passes(m_slots, false);
}

QList<BUILDPASS> LAYOUTSLOTS::RELOADPASSES() const
{
    return Passes(m_slots, true);
}

bool LAYOUTSLOTS::SETGEOMETRY(int n, const CANVASBOX& box)
{
    if (!VALID(n))
        return false;
    m_slots[size_t(n - 1)].SPEC.SETGEOMETRY(box, false);
    return true;
}
