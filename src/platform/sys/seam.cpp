#include "platform/sys/seam.h"

#include <QList>

namespace {

struct ENTRY {
    QString name;
    std::function<void()> reset;
};

struct REGISTRY {
    std::mutex mutex;
    QList<ENTRY> entries;
};

// Never destroyed: a seam made in a static of another file may register or
// reset after this file's statics are gone.
REGISTRY& registry()
{
    static REGISTRY* const r = new REGISTRY;
    return *r;
}

} // namespace

QStringList SEAMREGISTRY::NAMES()
{
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    QStringList names;
    for (const ENTRY& e : r.entries)
        names << e.name;
    return names;
}

void SEAMREGISTRY::add(const char* name, std::function<void()> reset)
{
    REGISTRY& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries.append({QString::fromLatin1(name), std::move(reset)});
}

void SEAMREGISTRY::resetAll()
{
    REGISTRY& r = registry();
    QList<ENTRY> entries;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        entries = r.entries;
    }
    for (const ENTRY& e : entries)
        e.reset();
}
