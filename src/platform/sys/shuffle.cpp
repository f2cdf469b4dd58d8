/*
 * Shuffles n positions by random pair swaps handed to a callback, so list and vector shuffles
 * share one routine.
 */
#include "platform/sys/shuffle.h"

#include <cmath>

void ShakeSwaps(int n, int constant, const std::function<void(int, int)>& swapAt)
{
    if (n <= 0)
        return;
    const double r0 = Rand();
    const long long swaps = (long long)std::ceil(r0 * constant) + n;
    auto position = [n] {
        // r = 0 gives 0 and is clamped to 1, so p stays in 1..n.
        int p = int(std::ceil(Rand() * n));
        if (p < 1)
            p = 1;
        if (p > n)
            p = n;
        return p;
    };
    for (long long s = 0; s < swaps; ++s) {
        const int m = position();
        const int u = position();
        if (m != u)
            swapAt(m - 1, u - 1);
    }
}
