#include "shell/core/recent.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "shell/core/layoutsopen.h"

#include <optional>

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
        // A record that could not be read ends the list: no recent item is
        // made of blanks (the table told the read).
        std::optional<FieldReader> read;
        QString stamp, foid, lode;
        if (walking && !table->ISEOF() && !table->ISBOF()) {
            read.emplace(*table);
            stamp = read->text(QStringLiteral("TSTAMP"));
            foid = read->text(QStringLiteral("FOID"));
            lode = read->text(QStringLiteral("LODE"));
        }
        if (read && read->isRead() && !stamp.trimmed().isEmpty()) {
            filled.append({foid, lode});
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
