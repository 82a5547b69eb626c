/*
 * The print job of a terminal's text: page set-up, layout in the printer's pixels, pagination at
 * line boundaries and the drawing of each page, scaled down to fit paper narrower than 72 points
 * of text.
 */
#include "app/printing/terminal_printing.h"

#include "app/canvas/terminal_fonts.h"
#include "kit/base/profile_error.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double pointsPerInch = 72;

QPageLayout withTerminalMargins(QPageLayout layout)
{
    layout.setUnits(QPageLayout::Point);
    const double m = TerminalPrinting::marginPoints;
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF(m, m, m, m));
    return layout;
}

QFont printFont()
{
    QFont font = TerminalFonts::systemMonospaced(TerminalPrinting::fontPoints, false);
    font.setPointSizeF(TerminalPrinting::fontPoints);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

TerminalPrintOperation::TerminalPrintOperation(const QPageLayout &pageSetup, const std::string &text,
                                               const std::string &title)
    : printer_(QPrinter::HighResolution), text_(text)
{
    const QPageLayout layout = withTerminalMargins(pageSetup);
    printer_.setPageLayout(layout);
    printer_.setDocName(QString::fromStdString(title) + QStringLiteral(" \u2014 Kestrune"));
    layoutWidth_ =
        std::max(TerminalPrinting::minimumPrintableWidth, layout.paintRect(QPageLayout::Point).width());

    document_.setUndoRedoEnabled(false);
    document_.setDocumentMargin(0);
    document_.setDefaultFont(printFont());
    document_.setPlainText(QString::fromStdString(text));
}

void TerminalPrintOperation::layOut()
{
    document_.documentLayout()->setPaintDevice(&printer_);
    document_.setTextWidth(layoutWidth_ * printer_.resolution() / pointsPerInch);
    document_.markContentsDirty(0, document_.characterCount());
}

double TerminalPrintOperation::scale() const
{
    return std::min(1.0, printer_.pageRect(QPrinter::DevicePixel).width() / document_.textWidth());
}

TerminalPrintOperation::Pagination TerminalPrintOperation::paginate() const
{
    const double pageHeight = printer_.pageRect(QPrinter::DevicePixel).height() / scale();
    Pagination result;
    result.pageStarts.push_back(0);
    double pageTop = 0;
    const QAbstractTextDocumentLayout *layout = document_.documentLayout();
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double top = origin.y() + line.y();
            // A line never splits across pages; one taller than a page stays where it starts.
            if (top + line.height() - pageTop > pageHeight && top > pageTop) {
                result.pageStarts.push_back(result.lines.size());
                pageTop = top;
            }
            result.lines.push_back({line, origin, top});
        }
    }
    return result;
}

int TerminalPrintOperation::pageCount()
{
    layOut();
    return static_cast<int>(paginate().pageStarts.size());
}

bool TerminalPrintOperation::print()
{
    layOut();
    QPainter painter;
    if (!painter.begin(&printer_))
        return false;
    painter.setPen(Qt::black);
    const Pagination pagination = paginate();
    const std::vector<std::size_t> &starts = pagination.pageStarts;
    for (std::size_t page = 0; page < starts.size(); ++page) {
        if (page > 0)
            printer_.newPage();
        const std::size_t end = page + 1 < starts.size() ? starts[page + 1] : pagination.lines.size();
        painter.save();
        painter.scale(scale(), scale());
        painter.translate(0, -pagination.lines[starts[page]].top);
        for (std::size_t i = starts[page]; i < end; ++i)
            pagination.lines[i].line.draw(&painter, pagination.lines[i].blockOrigin);
        painter.restore();
    }
    return painter.end();
}

void TerminalPrintOperation::runModal(std::unique_ptr<TerminalPrintOperation> operation, QWidget *window)
{
    std::shared_ptr<TerminalPrintOperation> job = std::move(operation);
    auto *dialog = new QPrintDialog(&job->printer(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The connection, and with it the job, goes when the dialog is deleted.
    QObject::connect(dialog, &QDialog::accepted, dialog, [job] { job->print(); });
    dialog->open();
}

namespace TerminalPrinting {

QPageLayout &sharedPageSetup()
{
    // Letter where the locale measures in inches, else A4.
    static QPageLayout setup(QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem
                                           ? QPageSize::Letter
                                           : QPageSize::A4),
                             QPageLayout::Portrait, QMarginsF());
    return setup;
}

void checkTextSize(std::size_t utf8Bytes)
{
    if (utf8Bytes > maximumTextBytes)
        throw kit::ProfileError("This terminal contains too much text to print at once. Reduce "
                                "its scrollback before printing (4 MiB maximum).");
}

std::unique_ptr<TerminalPrintOperation> operation(const std::string &text, const std::string &title)
{
    checkTextSize(text.size());
    return std::make_unique<TerminalPrintOperation>(sharedPageSetup(), text, title);
}

} // namespace TerminalPrinting

} // namespace app
