// Number form benchmark and sweep: the "%.6g" formatter of the FBX text
// against snprintf in the "C" locale over many values, and its speed against
// std::to_chars and snprintf.
//
//   bench_numbers [--random N] [--threads T]
//
// The sweep compares, on T threads:
//   - every rounding tie (10m + 5) x 10^E a double holds exactly, for every
//     six-digit m, with both neighbours and the negations;
//   - every decimal exponent's boundaries (10^e, 9.999995e, 1.000005e, ...)
//     with two neighbours each side;
//   - N random double bit patterns, N random float bit patterns widened to
//     double, and N values of mesh magnitudes (mantissa in [-10, 10) times
//     10^-12 ... 10^12).
// It prints the count compared and every mismatch (at most 20), then the
// single-thread time per number of each formatter on mesh-like values.
#include "common/number_format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::uint64_t> g_compared{0};
std::atomic<std::uint64_t> g_mismatches{0};
std::mutex g_printLock;

void check(double v)
{
    char expected[64];
    const int n = std::snprintf(expected, sizeof expected, "%.6g", v);
    char actual[numfmt::kMaxGLength];
    const char *end = numfmt::formatG(actual, v, 6);
    if (end - actual != n || std::memcmp(actual, expected, static_cast<std::size_t>(n)) != 0) {
        if (g_mismatches.fetch_add(1) < 20) {
            std::lock_guard<std::mutex> lock(g_printLock);
            std::printf("MISMATCH %.17g: got %.*s, printf %s\n", v, int(end - actual), actual, expected);
        }
    }
}

void checkAround(double v)
{
    const double down = std::nextafter(v, 0.0), up = std::nextafter(v, HUGE_VAL);
    for (const double x : {v, down, up, std::nextafter(down, 0.0), std::nextafter(up, HUGE_VAL)}) {
        check(x);
        check(-x);
    }
    g_compared += 10;
}

// Ties with decimal exponent E of the seventh digit, the odd parts 2m + 1 from
// `first` in steps of `step` (one share of the work).
void tiesOf(int e, std::uint64_t share, std::uint64_t shares)
{
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 53;
    std::uint64_t power = 1;
    for (int i = 0; i < std::abs(e + 1); ++i)
        power *= 5;
    const bool divides = e < -1;
    const std::uint64_t base = divides ? 2 * power : 2;
    std::uint64_t odd = divides ? power * ((200001 + power - 1) / power) : 200001;
    if (divides && odd % 2 == 0)
        odd += power;
    odd += share * base;
    for (; odd <= 1999999; odd += shares * base) {
        const std::uint64_t mantissa = divides ? odd / power : odd * power;
        if (mantissa >= kLimit)
            break;
        checkAround(std::ldexp(static_cast<double>(mantissa), e));
    }
}

void boundaries()
{
    for (int e = -324; e <= 308; ++e)
        for (const char *digits : {"1", "9.999995", "9.99999499999999", "9.999995000001", "1.000005", "5", "9.99999"}) {
            char text[48];
            std::snprintf(text, sizeof text, "%se%d", digits, e);
            const double v = std::strtod(text, nullptr);
            if (v != 0 && std::isfinite(v))
                checkAround(v);
        }
}

void randomShare(std::uint64_t count, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        check(d);
        const auto fbits = static_cast<std::uint32_t>(bits >> 11);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        check(static_cast<double>(f));
        check(mantissa(random) * std::pow(10.0, exponent(random)));
    }
    g_compared += 3 * count;
}

template <typename F>
double nsPerNumber(const std::vector<double> &values, F format)
{
    char buffer[64];
    std::size_t sink = 0;
    const auto t0 = Clock::now();
    for (const double v : values)
        sink += static_cast<std::size_t>(format(buffer, v) - buffer);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (sink == 0)
        std::abort();
    return s * 1e9 / double(values.size());
}

}  // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "C");
    std::uint64_t randomCount = 100000000;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--random") == 0)
            randomCount = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(1, std::atoi(argv[++i]));
    }

    const auto t0 = Clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([=] {
            for (int e = -9; e <= 12; ++e)
                tiesOf(e, t, threads);
            if (t == 0)
                boundaries();
            randomShare(randomCount / threads + (t < randomCount % threads ? 1 : 0), 1000 + t);
        });
    for (std::thread &th : pool)
        th.join();
    const double sweepSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%%.6g sweep: %llu values compared with snprintf on %u threads in %.1f s, %llu mismatches\n",
                static_cast<unsigned long long>(g_compared.load()), threads, sweepSeconds,
                static_cast<unsigned long long>(g_mismatches.load()));

    // Speed on mesh-like values (floats widened to double).
    std::vector<double> values(4000000);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (double &v : values)
        v = coordinate(random);
    const double ours = nsPerNumber(values, [](char *p, double v) { return numfmt::formatG(p, v, 6); });
    const double exact = nsPerNumber(values, [](char *p, double v) { return numfmt::formatGExact(p, v, 6); });
    const double toChars = nsPerNumber(values, [](char *p, double v) {
        return std::to_chars(p, p + 40, v, std::chars_format::general, 6).ptr;
    });
    const double printfNs = nsPerNumber(values, [](char *p, double v) { return p + std::snprintf(p, 40, "%.6g", v); });
    std::printf("per number, one thread: formatG %.1f ns, std::to_chars %.1f ns (%.2fx), formatGExact %.1f ns, "
                "snprintf %.1f ns (%.2fx)\n",
                ours, toChars, toChars / ours, exact, printfNs, printfNs / ours);
    return g_mismatches.load() == 0 ? 0 : 1;
}
