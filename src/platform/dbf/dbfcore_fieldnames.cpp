// Field names of an open table found ignoring ASCII case: an open-addressing
// table of the upper-case names, and in front of it the index found last for
// each of a caller's name strings (see FieldLookup in dbfcore.h).
#include "platform/dbf/dbfcore.h"

namespace cvd::dbfcore {

namespace {

inline char16_t upperAscii(char16_t c)
{
    return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
}

} // namespace

quint32 FieldLookup::hash(QStringView s)
{
    quint32 h = 2166136261u;
    for (QChar c : s)
        h = (h ^ upperAscii(c.unicode())) * 16777619u;
    return h;
}

inline bool FieldLookup::equal(QStringView given, const QString& upper)
{
    if (given.size() != upper.size())
        return false;
    const QChar* a = given.data();
    const QChar* b = upper.constData();
    for (qsizetype i = 0; i < given.size(); ++i)
        if (upperAscii(a[i].unicode()) != b[i].unicode())
            return false;
    return true;
}

void FieldLookup::clear()
{
    for (RecentSet& r : recent_)
        r = RecentSet();
    slots_.clear();
    mask_ = 0;
    used_ = 0;
}

void FieldLookup::grow()
{
    for (RecentSet& r : recent_)
        r = RecentSet();
    QList<Slot> old = std::move(slots_);
    const qsizetype size = std::max<qsizetype>(16, old.size() * 2);
    slots_ = QList<Slot>(size);
    mask_ = quint32(size - 1);
    used_ = 0;
    for (const Slot& s : old)
        if (s.index >= 0)
            add(s.name, s.index);
}

void FieldLookup::add(const QString& upperName, int index)
{
    if (upperName.isEmpty() || find(upperName) >= 0)
        return;
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    for (quint32 i = hash(upperName) & mask_;; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (s.index < 0) {
            s.name = upperName;
            s.index = index;
            ++used_;
            return;
        }
    }
}

// A name not answered from the recent strings: looked up in the table and
// remembered for its string.
int FieldLookup::findInTable(QStringView name) const
{
    if (slots_.isEmpty())
        return -1;
    RecentSet& set = recentSet(name);
    for (quint32 i = hash(name) & mask_;; i = (i + 1) & mask_) {
        const Slot& s = slots_.at(i);
        if (s.index < 0)
            break;
        if (equal(name, s.name)) {
            if (name.size() <= qsizetype(std::size(set.way[0].text))) {
                Recent& r = set.way[set.victim];
                set.victim ^= 1;
                r.chars = name.data();
                r.size = name.size();
                r.index = s.index;
                std::memcpy(r.text, name.data(), size_t(name.size()) * sizeof(char16_t));
            }
            return s.index;
        }
    }
    const QStringView trimmed = name.trimmed();
    if (trimmed.size() != name.size())
        return find(trimmed);
    return -1;
}

} // namespace cvd::dbfcore
