// The recent selections: the five most recently saved card layouts.
#pragma once

#include <QList>
#include <QString>

class DBSERVER;

// One slot: format id and layout name as stored (4 and 40 characters, trailing
// blanks included). An empty slot is {" ", " "}.
struct RECENTSLOT {
    QString FOID;
    QString LODE;
    bool USED() const { return !LODE.trimmed().isEmpty(); }
    bool operator==(const RECENTSLOT&) const = default;
};

// The process-wide list, slot 1 (index 0) the newest; five slots after every
// rebuild, the filled ones first.
extern QList<RECENTSLOT> ARECENT;

// Rebuilds ARECENT from layout.dbf: builds last5.ntx in the data folder on
// "DSTAMP+TSTAMP" and walks back from the newest record; a record with an
// empty TSTAMP ends the walk. Deleted records are never visited.
void RebuildRecent();

// Caption of a recent item: a prefix chosen by the first two characters of
// the format id ("Bingo - " for "BI") and the layout name without blanks.
QString RecentCaption(const RECENTSLOT& slot);

// The selection code with which recent slot n (1 to 5) opens its layout: the
// format id with trailing blanks removed followed by the digit n. Empty when
// the format id does not begin with "BI" (such a slot opens nothing).
QString RecentSelectionCode(int n);
