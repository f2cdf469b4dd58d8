// A small seeded random generator for the data build (SplitMix64).
//
// The data folder must come out byte-identical from build to build and from
// machine to machine, so nothing here uses the standard library's
// distributions (their results are left to each library implementation).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace mkdata {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in 0 .. n-1 (n > 0), without modulo bias.
    std::uint32_t below(std::uint32_t n)
    {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        std::uint64_t x;
        do {
            x = next();
        } while (x >= limit);
        return static_cast<std::uint32_t>(x % n);
    }

    // Fisher-Yates shuffle of elements [first, last) of v.
    template <class T>
    void shuffle(std::vector<T>& v, std::size_t first = 0, std::size_t last = SIZE_MAX)
    {
        if (last > v.size())
            last = v.size();
        for (std::size_t i = last; i > first + 1; --i) {
            const std::size_t j = first + below(static_cast<std::uint32_t>(i - first));
            std::swap(v[i - 1], v[j]);
        }
    }

private:
    std::uint64_t state_;
};

} // namespace mkdata
