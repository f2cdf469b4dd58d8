#include "shell/core/recent.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "shell/core/layoutsopen.h"

QList<RECENTSLOT> ARECENT;

void RebuildRecent()
{
    QList<RECENTSLOT> filled;
    std::unique_ptr<DBSERVER> table = OpenLayoutsForRecent();
    if (table && table->USED()) {
        // Made again from the table at every start: not worth forcing to disk.
        table->CREATEINDEX(DataFolder() + QStringLiteral("last5.ntx"), QStringLiteral("DSTAMP+TSTAMP"), false,
                           /*rebuildable=*/true);
        table->SETINDEX(QStringLiteral("last5"));
        table->GOBOTTOM();
    }
    bool walking = table && table->USED();
    for (int i = 0; i < 5; ++i) {
        if (walking && !table->ISEOF() && !table->ISBOF()
            && !table->FIELDGET(QStringLiteral("TSTAMP")).toString().trimmed().isEmpty()) {
            filled.append({table->FIELDGET(QStringLiteral("FOID")).toString(),
                          table->FIELDGET(QStringLiteral("LODE")).toString()});
            table->SKIP(-1);
        } else {
            walking = false;
            filled.append({QStringLiteral(" "), QStringLiteral(" ")});
        }
    }
    if (table)
        table->CLOSE();
    ARECENT = filled;
}

QString RecentCaption(const RECENTSLOT& slot)
{
    // Prefixes of the kinds of printed form; only bingo paper is made here,
    // the others keep their names from older deliveries of the tables.
    static const struct { const char* code; const char* prefix; } kPrefixes[] = {
        {"BI", "Bingo - "},   {"RA", "Raffle - "},   {"TI", "Ticket - "},
        {"PT", "Pull tab - "}, {"CP", "Coupon - "},  {"CA", "Card - "},
        {"FL", "Flyer - "},   {"PO", "Poster - "},   {"LA", "Label - "},
        {"SC", "Score sheet - "},
    };
    const QString two = slot.FOID.left(2);
    QString prefix;
    for (const auto& p : kPrefixes) {
        if (two == QLatin1String(p.code)) {
            prefix = QString::fromLatin1(p.prefix);
            break;
        }
    }
    return prefix + slot.LODE.trimmed();
}

QString RecentSelectionCode(int n)
{
    if (n < 1 || n > ARECENT.size())
        return QString();
    const QString foid = ARECENT.at(n - 1).FOID;
    if (!foid.startsWith(QLatin1String("BI")))
        return QString();
    QString code = foid;
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code + QString::number(n);
}
