// Small board tables in the temporary data folder of support/datafolder.h.
#pragma once

#include "printing/core/boardqueue.h"
#include "support/fieldvalue.h"

#include "support/datafolder.h"

#include <vector>

// A board whose columns hold items first..first+4 (the centre column without
// its third), so boards made from different `first` values share no column.
inline BOARD ColumnBoard(const std::array<int, 5>& first)
{
    BOARD b{};
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            b[size_t(5 * c + r)] = (c == 2 && r == 2) ? 0 : first[size_t(c)] + r + 15 * c;
    return b;
}

// Writes a board table; seq gives SEQ per board (1, 2, ... when empty).
inline void WriteBoards(const QString& file, const std::vector<BOARD>& boards, std::vector<int> seq = {},
                        std::vector<int> deleted = {})
{
    QString err;
    ASSERT_TRUE(DBSERVER::CREATE(file, BoardStructure(), &err)) << err.toStdString();
    DBSERVER t(file, false);
    ASSERT_TRUE(t.USED());
    for (size_t i = 0; i < boards.size(); ++i) {
        ASSERT_TRUE(t.APPEND());
        for (int n = 1; n <= 25; ++n)
            ASSERT_TRUE(t.FIELDPUT(QStringLiteral("B%1").arg(n), boards[i][size_t(n - 1)]));
        ASSERT_TRUE(t.FIELDPUT(QStringLiteral("SEQ"), seq.empty() ? int(i + 1) : seq[i]));
        if (std::find(deleted.begin(), deleted.end(), int(i)) != deleted.end())
            t.DELETE();
    }
    ASSERT_TRUE(t.CLOSE());
}

// Visible boards of a table in natural order, with SEQ.
inline std::vector<std::pair<BOARD, int>> ReadBoards(const QString& file)
{
    std::vector<std::pair<BOARD, int>> out;
    DBSERVER t(file, true, true);
    if (!t.USED())
        return out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out.emplace_back(ReadBoard(t).value(), FieldValue(t.FIELDGET(QStringLiteral("SEQ"))).toInt());
    return out;
}
