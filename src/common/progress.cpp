/*
 * Turns done and total into thousandths and calls the callback only when that number moves, so 1
 * and 2 of 3000 both count as 0.
 */
#include "common/progress.h"

#include <algorithm>

bool Progress::update(std::int64_t done, std::int64_t total)
{
    if (isCancelled())
        return false;
    if (!m_callback)
        return true;
    // std::clamp needs ordered bounds, hence no negative total.
    total = std::max<std::int64_t>(total, 0);
    done = std::clamp<std::int64_t>(done, 0, total);
    // In long double, so that done * 1000 never overflows.
    const int permille =
        total == 0 ? 1000 : static_cast<int>(static_cast<long double>(done) * 1000 / static_cast<long double>(total));
    if (permille == m_lastPermille)
        return !isCancelled();
    m_lastPermille = permille;
    m_callback(done, total);
    return !isCancelled();
}
