/*
 * TerminalPrinting: a terminal's whole text as a print job of plain black text on white pages,
 * in the system monospaced font at 10 points. operation() refuses more than 4 MiB of UTF-8 and
 * lays the text out once; the job then prints on its own QPrinter (a PDF file in tests) or
 * behind the print dialog as a window-modal sheet. The application's page set-up is copied, never
 * changed.
 */
#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>
#include <QTextLine>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace app {

class TerminalPrintOperation {
public:
    TerminalPrintOperation(const QPageLayout &pageSetup, const std::string &text, const std::string &title);

    QPrinter &printer() { return printer_; }
    // The text the job was built from, exactly as given: the laid-out document changes line ends
    // and no-break spaces.
    const std::string &text() const { return text_; }
    QString jobTitle() const { return printer_.docName(); }
    // The width the text is laid out in, in points: never under 72.
    double layoutWidth() const { return layoutWidth_; }
    // Pages the text takes at the printer's current page set-up: at least one.
    int pageCount();

    // Prints every page on the printer as it is set up now; false when the printer could not
    // start (the print system reports why).
    bool print();
    // The print dialog as a sheet on window; the job prints when the user accepts it. The dialog
    // owns the operation and frees it when it closes.
    static void runModal(std::unique_ptr<TerminalPrintOperation> operation, QWidget *window);

private:
    struct PrintedLine {
        QTextLine line;
        QPointF blockOrigin;
        double top;
    };
    // A page is the lines from its first up to the next page's first.
    struct Pagination {
        std::vector<PrintedLine> lines;
        std::vector<std::size_t> pageStarts;
    };

    // Lays the text out in the printer's device pixels, which can change with the printer the
    // user picks.
    void layOut();
    // Printable-area pixels per laid-out pixel: 1, or less when the paper is narrower than the
    // layout.
    double scale() const;
    Pagination paginate() const;

    QPrinter printer_;
    std::string text_;
    QTextDocument document_;
    double layoutWidth_;
};

namespace TerminalPrinting {

inline constexpr std::size_t maximumTextBytes = 4'194'304;
inline constexpr double marginPoints = 36;
inline constexpr double minimumPrintableWidth = 72;
inline constexpr double fontPoints = 10;

// The application's shared page set-up that every operation copies.
QPageLayout &sharedPageSetup();

// Throws kit::ProfileError for more than maximumTextBytes of UTF-8.
void checkTextSize(std::size_t utf8Bytes);
// Throws as checkTextSize() does for the text.
std::unique_ptr<TerminalPrintOperation> operation(const std::string &text, const std::string &title);

} // namespace TerminalPrinting

} // namespace app
