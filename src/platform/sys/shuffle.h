// The system's shuffles of an array, drawing from the process-wide random
// generator: _SHAKEARRAY (50 extra swaps at most) and _SHAKEARRAYLONG (500).
#pragma once

#include "platform/sys/sys.h"

#include <QList>

#include <functional>
#include <utility>
#include <vector>

// The shuffle: n = the element count; nothing happens (and nothing is drawn
// from the random generator) for n = 0; otherwise ceil(r0 x constant) + n pair
// swaps, each of positions ceil(r x n) then ceil(r x n) (1-based, 0 counting as
// 1), r being the generator's next values. swapAt gets 0-based positions.
void ShakeSwaps(int n, int constant, const std::function<void(int, int)>& swapAt);

template <typename T>
QList<T>& _SHAKEARRAY(QList<T>& a)
{
    ShakeSwaps(int(a.size()), 50, [&](int i, int j) { a.swapItemsAt(i, j); });
    return a;
}

template <typename T>
QList<T>& _SHAKEARRAYLONG(QList<T>& a)
{
    ShakeSwaps(int(a.size()), 500, [&](int i, int j) { a.swapItemsAt(i, j); });
    return a;
}

template <typename T>
std::vector<T>& _SHAKEARRAY(std::vector<T>& a)
{
    ShakeSwaps(int(a.size()), 50, [&](int i, int j) { std::swap(a[size_t(i)], a[size_t(j)]); });
    return a;
}

template <typename T>
std::vector<T>& _SHAKEARRAYLONG(std::vector<T>& a)
{
    ShakeSwaps(int(a.size()), 500, [&](int i, int j) { std::swap(a[size_t(i)], a[size_t(j)]); });
    return a;
}
