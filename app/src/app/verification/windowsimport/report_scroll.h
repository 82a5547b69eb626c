/*
 * The conversion report of an import review sheet and its scrolling: the scroll area with the
 * most hidden content in the sheet's content, scrolled to a depth below its top (Qt keeps the
 * position within the overflow), and the probe text that tells where it went.
 */
#pragma once

#include <string>
#include <string_view>

class QScrollArea;
class QWidget;

namespace app::verification {

// Among the scroll areas of the sheet's content, in transportViews order, the one whose widget
// overflows its viewport most (widget height less viewport height, no widget counting as 0
// high); an earlier one wins a tie. None without a sheet or a scroll area, or when the chosen one
// holds no widget.
QScrollArea *reportScrollArea(QWidget *sheet);

// Pixels from the top of the report's widget to the top of its viewport.
struct ReportScroll {
    int requested = 0;
    int reached = 0;
    int document = 0; // the widget's height
    int viewport = 0; // the viewport's height
};

// Scrolls the viewport to start `offset` pixels below the top of the report, as far as it goes.
ReportScroll scrollReport(QScrollArea &report, int offset);

// `beginning`, the requested offset, then " origin=", " document=" and " viewport=" with the
// reached position and the two heights in decimalText ("160 origin=40.0 document=300.0
// viewport=260.0").
std::string reportProbeText(std::string_view beginning, const ReportScroll &scroll);

} // namespace app::verification
