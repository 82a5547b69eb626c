/*
 * The report search and scroll (report_scroll.h).
 */
#include "app/verification/windowsimport/report_scroll.h"

#include "app/layout/window_capture.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/transport_views.h"

#include <QScrollArea>
#include <QScrollBar>

namespace app::verification {

namespace {

int overflow(const QScrollArea &area)
{
    const QWidget *widget = area.widget();
    return (widget ? widget->height() : 0) - area.viewport()->height();
}

} // namespace

QScrollArea *reportScrollArea(QWidget *sheet)
{
    QScrollArea *kept = nullptr;
    for (QScrollArea *area : transportViews<QScrollArea>(sheet ? contentWidget(sheet) : nullptr))
        if (!kept || overflow(*area) > overflow(*kept))
            kept = area;
    return kept && kept->widget() ? kept : nullptr;
}

ReportScroll scrollReport(QScrollArea &report, int offset)
{
    QScrollBar *bar = report.verticalScrollBar();
    bar->setValue(offset);
    return {offset, bar->value(), report.widget() ? report.widget()->height() : 0,
            report.viewport()->height()};
}

std::string reportProbeText(std::string_view beginning, const ReportScroll &scroll)
{
    return std::string(beginning) + std::to_string(scroll.requested) +
           " origin=" + decimalText(scroll.reached) + " document=" + decimalText(scroll.document) +
           " viewport=" + decimalText(scroll.viewport);
}

} // namespace app::verification
