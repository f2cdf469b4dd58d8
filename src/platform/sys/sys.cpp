/*
 * Implements the small system services: one xoshiro256** generator shared by the whole process,
 * the monotonic tick count and the clock seed built from it, the version and program path, and the
 * warning and busy-wait hooks. Rand and RandSeed take the same mutex, so a draw and a reseed never
 * interleave inside the generator's four words. Warnings and busy waits go through SEAM hooks
 * whose defaults print to stderr or do nothing. BUSYWAIT keeps a per-thread current text, saving
 * the outer one on entry and restoring it on exit.
 */
#include "platform/sys/sys.h"

#include "platform/disk/stream.h"

#include <QCoreApplication>
#include <QTime>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#ifndef CVD_PRODUCT_VERSION
// Used when the build supplies no version.
#define CVD_PRODUCT_VERSION "0.0.0"
#endif

namespace {

// xoshiro256** seeded through splitmix64: fast, good quality and the same
// sequence on every machine for a given seed.
struct Generator {
    uint64_t s[4] = {};
    explicit Generator(uint64_t seed) { reseed(seed); }
    static uint64_t splitmix(uint64_t& x)
    {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void reseed(uint64_t seed)
    {
        for (uint64_t& w : s)
            w = splitmix(seed);
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next()
    {
        const uint64_t result = rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

std::mutex& genMutex()
{
    static std::mutex m;
    return m;
}

Generator& gen()
{
    static Generator g(0);
    return g;
}

uint64_t seedBits(double seed)
{
    if (std::isnan(seed))
        seed = 0;
    // -0 compares equal to 0, so this assignment turns it into +0 and both give the same bit
    // pattern; NaN is mapped to seed 0 as well.
    if (seed == 0)
        seed = 0;           // -0 and 0 are the same seed
    return std::bit_cast<uint64_t>(seed);
}


} // namespace

double Rand()
{
    std::lock_guard<std::mutex> lock(genMutex());
    // The top 53 bits scaled by 2^-53 give a double in [0, 1); all ones gives 1 - 2^-53, never 1.
    return static_cast<double>(gen().next() >> 11) * 0x1.0p-53;
}

void RandSeed(double seed)
{
    std::lock_guard<std::mutex> lock(genMutex());
    gen().reseed(seedBits(seed));
}

quint32 TickCount()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<quint32>(ms);
}

double ClockSeed(quint32 ticks, int secondsSinceMidnight)
{
    // ticks / 10000 written with two decimals: the hundredths are ticks / 100, rounded.
    const uint64_t hundredths = (static_cast<uint64_t>(ticks) + 50) / 100;
    // Example: ticks 123456 gives hundredths (123456 + 50) / 100 = 1235, d = 35, and at 36000
    // seconds the seed is 0.35 x 36000 / 10 = 1260.
    const double d = static_cast<double>(hundredths % 100);
    return d / 100.0 * secondsSinceMidnight / 10.0;
}

double ClockSeed()
{
    return ClockSeed(TickCount(), QTime::currentTime().msecsSinceStartOfDay() / 1000);
}

QString ProductVersion()
{
    return QStringLiteral(CVD_PRODUCT_VERSION);
}

QString ApplicationPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return disk::QtLook(QStringLiteral("/proc/self/exe")).real();
}

void ShowWarning(const QString& title, const QString& text)
{
    WarningUi()(title, text);
}

namespace {
// Without a window to show it in, a warning is one line on the error output.
void warningLine(const QString& title, const QString& text)
{
    std::fprintf(stderr, "WARNING: %s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}
} // namespace

SEAM<std::function<void(const QString& title, const QString& text)>>& WarningUi()
{
    static SEAM<std::function<void(const QString& title, const QString& text)>> ui("WarningUi", warningLine);
    return ui;
}

namespace {
QString& busyWaitText()
{
    thread_local QString text;
    return text;
}
} // namespace

// outer_ takes the enclosing wait's text before it is overwritten, so the destructor can put it
// back.
BUSYWAIT::BUSYWAIT(const QString& text) : outer_(busyWaitText())
{
    busyWaitText() = text;
    BusyWaitUi()(text);
}

BUSYWAIT::~BUSYWAIT()
{
    busyWaitText() = outer_;
    BusyWaitUi()(outer_);
}

SEAM<std::function<void(const QString& text)>>& BusyWaitUi()
{
    // Nothing to show without a window system: the wait goes on unseen.
    static SEAM<std::function<void(const QString& text)>> ui("BusyWaitUi", [](const QString&) {});
    return ui;
}
