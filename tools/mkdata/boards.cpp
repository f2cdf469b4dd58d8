/*
 * Builds tables of bingo boards in which no two boards share a line, as a BoardSpec asks.
 * makeBoards checks the spec, fills each column of every board with a set of item numbers,
 * shuffles them into place, and hands the boards to Repair. When distinctColumns is set, no two
 * boards get the same column set. Repair keeps a count of every line key across all boards in
 * counts_. Board by board, it re-shuffles values within columns until no key is held twice or its
 * pass limits run out. All randomness comes in a fixed order from one Rng seeded with spec.seed.
 */
#include "boards.h"

#include "rng.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace mkdata {

namespace {

constexpr int kCentre = 12;        // B13
constexpr int kCentreColumn = 2;

// Row r is fields r, r+5, ..., r+20, since column c occupies 5c..5c+4. Both diagonals pass through
// the centre, field 12.
std::vector<Line> rowsAndDiagonals()
{
    std::vector<Line> v;
    for (int r = 0; r < 5; ++r)
        v.push_back({r, 5 + r, 10 + r, 15 + r, 20 + r});
    v.push_back({0, 6, 12, 18, 24});
    v.push_back({4, 8, 12, 16, 20});
    return v;
}

// The field positions of column c that hold items (the centre square left out).
std::vector<int> itemFields(int c)
{
    // Gives five fields for columns 0, 1, 3 and 4, and four for column 2 (10, 11, 13, 14),
    // matching the counts makeBoards checks.
    std::vector<int> f;
    for (int r = 0; r < 5; ++r)
        if (5 * c + r != kCentre)
            f.push_back(5 * c + r);
    return f;
}

// All k-subsets of 1..m in lexicographic order.
std::vector<std::vector<int>> subsets(int m, int k)
{
    // Returns nothing for k outside 1..m. Example m = 4, k = 2: {1,2}, {1,3}, {1,4}, {2,3}, {2,4},
    // {3,4}.
    std::vector<std::vector<int>> out;
    if (k > m || k <= 0)
        return out;
    std::vector<int> cur(k);
    for (int i = 0; i < k; ++i)
        cur[i] = i + 1;
    while (true) {
        out.push_back(cur);
        int i = k - 1;
        // Finds the rightmost position not yet at its maximum m - k + i + 1. With m = 4, k = 2 the
        // maxima are 3 and 4, so {1,4} advances position 0 and resets to {2,3}.
        while (i >= 0 && cur[i] == m - k + i + 1)
            --i;
        if (i < 0)
            break;
        ++cur[i];
        for (int j = i + 1; j < k; ++j)
            cur[j] = cur[j - 1] + 1;
    }
    return out;
}

// Values 0..75 fit in 8 bits; the sorted five values make the key, and the
// line number is added when lines are compared only with the same line.
std::uint64_t packKey(const Board& b, const Line& line, int lineNo, bool anyPosition)
{
    std::array<int, 5> v{};
    for (int i = 0; i < 5; ++i)
        v[i] = b[line[i]];
    // Sorting makes the key independent of field order, so the same five values in a row of one
    // board and a column of another give equal keys.
    std::sort(v.begin(), v.end());
    std::uint64_t key = 0;
    for (int i = 0; i < 5; ++i)
        key = (key << 8) | static_cast<std::uint64_t>(v[i] & 0xFF);
    // Bits 48 and up hold lineNo + 1, which is never zero, keeping keys of different lines apart;
    // the five values use only the low 40 bits.
    if (!anyPosition)
        key |= static_cast<std::uint64_t>(lineNo + 1) << 48;
    return key;
}

// Changes the caller's boards in place. counts_ maps each line key to the number of counted lines
// holding it, and stays correct only if every change to a board has remove before it and add after
// it.
class Repair {
public:
    Repair(const BoardSpec& spec, std::vector<Board>& boards, Rng& rng)
        : spec_(spec), boards_(boards), rng_(rng)
    {
        for (std::size_t b = 0; b < boards_.size(); ++b)
            add(boards_[b]);
    }

    // Re-arranges the values inside the columns of boards that share a line
    // until none does. False when that does not happen within the limits.
    bool run()
    {
        constexpr int kPasses = 5000;
        constexpr int kTries = 400;
        constexpr int kPatience = 60;    // passes without a new best before giving up
        int best = INT_MAX, sinceBest = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
            // The total of extra holders is taken once per pass. The run fails once more than
            // kPatience passes in a row bring no new lowest total, or after kPasses passes.
            const int now = sharedTotal();
            if (now < best) {
                best = now;
                sinceBest = 0;
            } else if (++sinceBest > kPatience) {
                return false;
            }
            bool anyShared = false;
            for (auto& board : boards_) {
                if (!shares(board))
                    continue;
                anyShared = true;
                // The board's own keys are taken out first, so score measures clashes with the
                // other boards only.
                remove(board);
                Board best = board;
                int bestScore = score(board);
                bool moved = false;
                for (int t = 0; t < kTries && bestScore > 0; ++t) {
                    Board cand = board;
                    // Each try re-shuffles one or two randomly chosen columns of a copy of the
                    // board.
                    const int cols = 1 + static_cast<int>(rng_.below(2));
                    for (int i = 0; i < cols; ++i)
                        permuteColumn(cand, static_cast<int>(rng_.below(5)));
                    const int s = score(cand);
                    // A lower score replaces the best. The first equal candidate is also taken, so
                    // a board still moves when no try improves it. The loop stops early once a
                    // score of 0 is reached.
                    if (s < bestScore || (s == bestScore && !moved)) {
                        best = cand;
                        bestScore = s;
                        moved = true;
                    }
                }
                board = best;
                add(board);
            }
            // Succeeds only after a whole pass finds no board sharing any line.
            if (!anyShared)
                return true;
        }
        return false;
    }

private:
    // Shuffling only within a column's item fields keeps each column's value set. So distinct
    // column sets and column-line keys stay as they were, and the centre keeps its 0.
    void permuteColumn(Board& b, int c)
    {
        const std::vector<int> fields = itemFields(c);
        std::vector<int> values;
        for (int f : fields)
            values.push_back(b[f]);
        rng_.shuffle(values);
        for (std::size_t i = 0; i < fields.size(); ++i)
            b[fields[i]] = values[i];
    }

    std::vector<std::uint64_t> keys(const Board& b) const
    {
        std::vector<std::uint64_t> k;
        k.reserve(spec_.lines.size());
        for (std::size_t l = 0; l < spec_.lines.size(); ++l)
            k.push_back(packKey(b, spec_.lines[l], static_cast<int>(l), spec_.anyPosition));
        return k;
    }

    void add(const Board& b)
    {
        for (auto k : keys(b))
            ++counts_[k];
    }

    void remove(const Board& b)
    {
        // Keys whose count falls to zero are erased, so a key present in counts_ means some
        // counted line has it.
        for (auto k : keys(b))
            if (--counts_[k] == 0)
                counts_.erase(k);
    }

    // Lines held by more than one board, counted once for each extra holder.
    int sharedTotal() const
    {
        // Example: a key held by three lines adds 2; a key held by one adds 0.
        int n = 0;
        for (const auto& [key, count] : counts_)
            n += count - 1;
        return n;
    }

    bool shares(const Board& b) const
    {
        for (auto k : keys(b)) {
            auto it = counts_.find(k);
            if (it != counts_.end() && it->second > 1)
                return true;
        }
        return false;
    }

    // Lines of b (not yet counted) that another board has, plus lines that b
    // repeats itself.
    int score(const Board& b) const
    {
        // For each key, b gets one point if any counted board has it, plus one for each earlier
        // key of b equal to it. A score of 0 means b can be added without creating a shared key.
        std::vector<std::uint64_t> k = keys(b);
        int s = 0;
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (counts_.count(k[i]))
                ++s;
            for (std::size_t j = 0; j < i; ++j)
                if (k[j] == k[i])
                    ++s;
        }
        return s;
    }

    const BoardSpec& spec_;
    std::vector<Board>& boards_;
    Rng& rng_;
    std::unordered_map<std::uint64_t, int> counts_;
};

} // namespace

const std::vector<Line>& thirteenLines()
{
    static const std::vector<Line> lines = [] {
        std::vector<Line> v = rowsAndDiagonals();
        v.push_back({0, 4, 12, 20, 24});
        for (int c = 0; c < 5; ++c)
            v.push_back({5 * c, 5 * c + 1, 5 * c + 2, 5 * c + 3, 5 * c + 4});
        return v;
    }();
    return lines;
}

const std::vector<Line>& rowAndDiagonalLines()
{
    static const std::vector<Line> lines = rowsAndDiagonals();
    return lines;
}

BoardSpec standardBoardSpec()
{
    BoardSpec s;
    // With 15 items, a five-field column has 3003 possible sets and the centre column's four
    // fields have 1365, both at least the 1296 that distinctColumns needs.
    s.columnItems = {15, 15, 15, 15, 15};
    s.count = 1296;
    s.distinctColumns = true;
    s.lines = thirteenLines();
    s.anyPosition = true;
    s.seed = 0x42424F4152445331ull;
    return s;
}

BoardSpec boards52Spec()
{
    BoardSpec s;
    s.columnItems = {11, 10, 10, 10, 11};
    s.count = 1296;
    // Column sets may repeat across boards here; only rows and diagonals are kept apart.
    s.distinctColumns = false;
    s.lines = rowAndDiagonalLines();
    s.anyPosition = true;
    s.seed = 0x42424F4152445352ull;
    return s;
}

std::optional<std::vector<Board>> makeBoards(const BoardSpec& spec, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<std::vector<Board>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (spec.count < 0)
        return fail(QStringLiteral("negative board count"));
    for (int c = 0; c < 5; ++c) {
        // Each column needs at least as many items as it has fields, and at most 15, so item + 15c
        // stays inside that column's band of values.
        const int need = c == kCentreColumn ? 4 : 5;
        if (spec.columnItems[c] < need || spec.columnItems[c] > 15)
            return fail(QStringLiteral("column %1 needs %2 to 15 items, has %3")
                            .arg(c + 1).arg(need).arg(spec.columnItems[c]));
    }

    Rng rng(spec.seed);
    std::vector<Board> boards(static_cast<std::size_t>(spec.count));
    // Zero-filling leaves the centre field 12 at 0, since itemFields never yields it.
    for (auto& b : boards)
        b.fill(0);

    // Column sets, then a random order of the values inside each column.
    for (int c = 0; c < 5; ++c) {
        const int m = spec.columnItems[c];
        const std::vector<int> fields = itemFields(c);
        const int k = static_cast<int>(fields.size());
        std::vector<std::vector<int>> sets;
        if (spec.distinctColumns) {
            // Every k-subset is listed, shuffled and cut to count, so each board gets a different
            // column set.
            sets = subsets(m, k);
            if (static_cast<int>(sets.size()) < spec.count)
                return fail(QStringLiteral("column %1 has only %2 different sets of %3 items for %4 boards")
                                .arg(c + 1).arg(sets.size()).arg(k).arg(spec.count));
            rng.shuffle(sets);
            sets.resize(static_cast<std::size_t>(spec.count));
        } else {
            std::vector<int> all(static_cast<std::size_t>(m));
            for (int i = 0; i < m; ++i)
                all[static_cast<std::size_t>(i)] = i + 1;
            // A partial Fisher-Yates shuffle of all makes its first k entries a random k-subset
            // for this board. The array is not reset between boards, and sets may repeat.
            for (int b = 0; b < spec.count; ++b) {
                for (int i = 0; i < k; ++i)
                    std::swap(all[static_cast<std::size_t>(i)],
                              all[static_cast<std::size_t>(i) + rng.below(static_cast<std::uint32_t>(m - i))]);
                sets.emplace_back(all.begin(), all.begin() + k);
            }
        }
        for (int b = 0; b < spec.count; ++b) {
            std::vector<int> values = sets[static_cast<std::size_t>(b)];
            rng.shuffle(values);
            for (int i = 0; i < k; ++i)
                boards[static_cast<std::size_t>(b)][fields[static_cast<std::size_t>(i)]] = values[static_cast<std::size_t>(i)] + 15 * c;
        }
    }

    // Repair draws from the same rng after the column fill, so its choices also follow from the
    // seed.
    Repair repair(spec, boards, rng);
    if (!repair.run())
        return fail(QStringLiteral("could not make %1 boards without shared lines").arg(spec.count));
    return boards;
}

QString lineKey(const Board& board, const Line& line)
{
    std::array<int, 5> v{};
    for (int i = 0; i < 5; ++i)
        v[i] = board[line[i]];
    std::sort(v.begin(), v.end());
    QString key;
    for (int x : v)
        key += QStringLiteral("%1").arg(x, 2, 10, QLatin1Char('0'));
    return key;
}

} // namespace mkdata
