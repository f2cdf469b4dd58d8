#include "layout/layoutslots.h"

#include "platform/sys/softcheck.h"

#include <algorithm>
#include <atomic>

quint64 LAYOUTSLOTS::NEWKEY()
{
    static std::atomic<quint64> next{1};
    return next++;
}

const LAYOUTSLOTS::ENTRY& LAYOUTSLOTS::AT(int n) const
{
    static const ENTRY none;
    return CVD_CHECK(VALID(n), "a slot number from 1 to 42") ? m_slots[size_t(n - 1)] : none;
}

LAYOUTSLOTS::ENTRY& LAYOUTSLOTS::AT(int n)
{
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

QString LoadedSlotText(const OBJECTSPEC& spec, const QString& stored)
{
    if (spec.ISBLANK())
        return QString();
    switch (spec.KIND().unicode()) {
    case 'D':
    case 'R':
        return stored;
    case 'B':
    case 'I':
        return TrimBlanks(stored);
    default:
        // A number field's OT and an unknown object's are kept as stored.
        return stored;
    }
}

void LAYOUTSLOTS::LOAD(const LAYOUTFIELDS& fields)
{
    CLEAR();
    for (int n = 1; n <= COUNT; ++n) {
        ENTRY& e = m_slots[size_t(n - 1)];
        e.SPEC = OBJECTSPEC(fields.OB.value(n - 1));
        if (e.SPEC.ISBLANK())
            e.SPEC = OBJECTSPEC();
        e.TEXT = LoadedSlotText(e.SPEC, fields.OT.value(n - 1));
    }
}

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
    std::stable_partition(m_slots.begin(), m_slots.end(), [](const ENTRY& e) { return !e.SPEC.ISBLANK(); });
    for (ENTRY& e : m_slots)
        if (e.SPEC.ISBLANK())
            e = ENTRY();
}

bool LAYOUTSLOTS::MOVETOFRONT(int n)
{
    if (!VALID(n))
        return false;
    std::rotate(m_slots.begin(), m_slots.begin() + (n - 1), m_slots.begin() + n);
    COMPRESSLAYOUT();
    return true;
}

bool LAYOUTSLOTS::MOVETOBACK(int n)
{
    if (!VALID(n))
        return false;
    std::rotate(m_slots.begin() + (n - 1), m_slots.begin() + n, m_slots.end());
    COMPRESSLAYOUT();
    return true;
}

bool LAYOUTSLOTS::DELETEOBJECT(int n)
{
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
        return !e.SPEC.ISBLANK() && e.SPEC.KIND() == QLatin1Char('B');
    }));
}

bool LAYOUTSLOTS::ISNUM() const
{
    return FIND([](int, const ENTRY& e) {
               return !e.SPEC.ISBLANK() && e.SPEC.KIND() == QLatin1Char('N') && !NumberIsRandom(e.SPEC);
           }) > 0;
}

bool LAYOUTSLOTS::ISRAND() const
{
    return FIND([](int, const ENTRY& e) {
               return !e.SPEC.ISBLANK() && e.SPEC.KIND() == QLatin1Char('N') && NumberIsRandom(e.SPEC);
           }) > 0;
}

namespace {

void Collect(const std::array<LAYOUTSLOTS::ENTRY, LAYOUTSLOTS::COUNT>& all, QList<int>& out,
             const QString& kinds, bool upwards)
{
    for (int k = 0; k < LAYOUTSLOTS::COUNT; ++k) {
        const int n = upwards ? k + 1 : LAYOUTSLOTS::COUNT - k;
        const OBJECTSPEC& spec = all[size_t(n - 1)].SPEC;
        if (!spec.ISBLANK() && kinds.contains(spec.KIND()))
            out << n;
    }
}

} // namespace

BUILDPASSES LAYOUTSLOTS::LOADPASSES() const
{
    BUILDPASSES p;
    Collect(m_slots, p.TEXTS, QStringLiteral("DN"), false);
    Collect(m_slots, p.RICH, QStringLiteral("R"), true);
    Collect(m_slots, p.BOARDS, QStringLiteral("B"), true);
    Collect(m_slots, p.IMAGES, QStringLiteral("I"), false);
    return p;
}

BUILDPASSES LAYOUTSLOTS::RELOADPASSES() const
{
    BUILDPASSES p = LOADPASSES();
    p.TEXTS.clear();
    Collect(m_slots, p.TEXTS, QStringLiteral("DN"), true);
    return p;
}

bool LAYOUTSLOTS::SETGEOMETRY(int n, const CANVASBOX& box)
{
    if (!VALID(n))
        return false;
    m_slots[size_t(n - 1)].SPEC.SETGEOMETRY(box, false);
    return true;
}
