/*
 * The font-fitting search (terminal_font_fitting.h).
 */
#include "app/canvas/terminal_font_fitting.h"

#include <cmath>

namespace app {

namespace {

bool fits(CellSize cell, CellSize limit) { return cell.width <= limit.width && cell.height <= limit.height; }

double largestFittingSize(CellSize limit, const std::function<CellSize(double)> &cellAt)
{
    // A cell is never lower than its font's size, so nothing above the limit's height can fit.
    int hi = int(std::ceil(limit.height));
    if (hi <= 1)
        return smallestFittedFontSize;
    int lo = 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(cellAt(mid), limit))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

double fittedFontSize(CellSize limit, double baseSize, const std::function<CellSize(double)> &cellAt)
{
    const double found = largestFittingSize(limit, cellAt);
    const CellSize base = cellAt(baseSize);
    if (!fits(base, limit))
        return found;
    const CellSize atFound = cellAt(found);
    return atFound.width != base.width && atFound.height != base.height ? found : baseSize;
}

} // namespace app
