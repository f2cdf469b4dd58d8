// A print run of one form for the painters, without the print dialog: the
// form's serial, the serial-start text, the random pool, the set in use and
// the boards the card grids deal, in order (none left: an empty card).
#pragma once

#include "fields/fieldkind.h"

#include <QList>

#include <array>

class TESTPAINTRUN : public PAINTRUN {
public:
    TESTPAINTRUN(const CARDOWNER& set, int serial, const QString& nstart, const QList<qint64>& pool = {},
                 const QList<BOARD>& boards = {})
        : set_(set), serial_(serial), nstart_(nstart), pool_(pool), boards_(boards)
    {
    }
    int SERIAL() const override { return serial_; }
    QString NSTART() const override { return nstart_; }
    const QList<qint64>& POOL() const override { return pool_; }
    const CARDOWNER& SET() const override { return set_; }
    bool NEXTBOARD(std::optional<BOARD>& board) override
    {
        board.reset();
        if (!boards_.isEmpty())
            board = boards_.takeFirst();
        return true;
    }

private:
    const CARDOWNER& set_;
    int serial_;
    QString nstart_;
    QList<qint64> pool_;
    QList<BOARD> boards_;
};

// The board values (B1..B25 of a board table) that deal a card grid the
// squares of its sample board, given as places in the set's columns (-1 for
// the centre or an empty square): value = place + 1 + 15 x column index.
inline BOARD BoardValuesOfPlaces(const QList<int>& places)
{
    BOARD values{};
    for (int b = 0; b < 25 && b < places.size(); ++b)
        values[size_t(b)] = places.at(b) < 0 ? 0 : places.at(b) + 1 + 15 * (b / 5);
    return values;
}
