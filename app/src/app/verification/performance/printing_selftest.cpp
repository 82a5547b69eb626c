/*
 * The "printing" self-test (core/suite_entries.h): a print job built from 240 lines of a
 * child-less terminal is a frozen copy that later output leaves alone, prints without a dialog
 * as a PDF of several pages that keeps the first and the last line, and text over the limit is
 * refused before any layout. The PDF is read back by poppler's tools, run by absolute path on a
 * worker thread; a tool that is missing or fails fails the PDF check.
 */
#include "app/application/app_model.h"
#include "app/printing/terminal_printing.h"
#include "app/process/child_process.h"
#include "app/session/terminal_session.h"
#include "app/tasks/worker_call.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_report.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"

#include <QPrinter>

#include <charconv>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace app::verification {

namespace {

constexpr int printedLines = 240;
constexpr std::string_view pdfInfoTool = "/usr/bin/pdfinfo";
constexpr std::string_view pdfTextTool = "/usr/bin/pdftotext";

std::string printedLine(int index) { return "PRINT_ROW_" + std::to_string(index) + " caf\u00e9 \u754c\r\n"; }

// The tool's standard output; ProfileError naming the tool when it cannot start or fails.
std::string pdfToolOutput(const std::string &tool, const std::vector<std::string> &arguments)
{
    try {
        Pipe fromChild = makePipe();
        ChildCommand command{tool,
                             arguments,
                             {},
                             {ChildStreams::nullDevice, fromChild.writeEnd.get(), ChildStreams::nullDevice}};
        ChildProcess child = ChildProcess::start(command);
        // Only the child may hold the write end, or the read would never see end of file.
        fromChild.writeEnd.discard();
        std::string output = readToEnd(fromChild.readEnd.get());
        if (ChildProcess::succeeded(child.wait()))
            return output;
    } catch (const std::system_error &) {
    }
    throw kit::ProfileError(tool + " could not read the printed PDF");
}

struct PrintedPdf {
    int pages = 0;
    std::string text;
};

// The number on pdfinfo's "Pages:" line; 0 without one.
int pdfPageCount(const std::string &info)
{
    constexpr std::string_view field = "\nPages:";
    const std::string lines = "\n" + info;
    const std::size_t at = lines.find(field);
    const std::size_t digits = at == std::string::npos ? at : lines.find_first_not_of(' ', at + field.size());
    int pages = 0;
    if (digits != std::string::npos)
        std::from_chars(lines.data() + digits, lines.data() + lines.size(), pages);
    return pages;
}

PrintedPdf readPdf(const std::string &path)
{
    return {pdfPageCount(pdfToolOutput(std::string(pdfInfoTool), {path})),
            pdfToolOutput(std::string(pdfTextTool), {path, "-"})};
}

// The job saved to `path` with no dialog and read back; false with the reason printed when the
// job or the read-back fails.
Task<bool> printsReadablePdf(TerminalPrintOperation &job, std::string path)
{
    job.printer().setOutputFormat(QPrinter::PdfFormat);
    job.printer().setOutputFileName(QString::fromStdString(path));
    if (!job.print()) {
        printLine("PRINTING the PDF job did not start: " + path);
        co_return false;
    }
    try {
        Task<PrintedPdf> reading = onWorkerThread([path] { return readPdf(path); });
        const PrintedPdf pdf = co_await reading;
        co_return pdf.pages >= 2 && containsText(pdf.text, "PRINT_ROW_0 caf\u00e9") &&
            containsText(pdf.text, "PRINT_ROW_239 caf\u00e9");
    } catch (const kit::ProfileError &error) {
        printLine("PRINTING " + error.errorDescription());
    }
    co_return false;
}

bool refusesOversizedText()
{
    try {
        TerminalPrinting::operation(std::string(TerminalPrinting::maximumTextBytes + 1, 'x'), "Too large");
    } catch (const kit::ProfileError &) {
        return true;
    }
    return false;
}

} // namespace

Task<> printingSelftest(AppModel &model, bool)
{
    TerminalSession session{kit::TerminalOptions()};
    for (int index = 0; index < printedLines; ++index)
        session.feed(printedLine(index));
    const std::string jobText = session.copy(true);
    std::unique_ptr<TerminalPrintOperation> job;
    try {
        job = TerminalPrinting::operation(jobText, "Disposable print fixture");
    } catch (const std::exception &error) {
        printLine("FAIL " + AppModel::errorDescription(error));
        printLine("SELFTEST FAIL");
        endRun(1);
    }
    session.feed("LATER_OUTPUT_MUST_NOT_CHANGE_PRINT_JOB");

    SelftestReport report(SelftestReport::untracedOutput());
    report.check(job->text() == jobText && !containsText(job->text(), "LATER_OUTPUT"),
                 "printing freezes screen and scrollback independently of later terminal output");
    Task<bool> printing = printsReadablePdf(*job, (model.dataFolder() / "terminal-print.pdf").string());
    const bool pdfReadable = co_await printing;
    report.check(
        pdfReadable,
        "the native print operation produces readable multi-page PDF output without losing first or last "
        "lines");
    report.check(refusesOversizedText(), "oversized print snapshots fail before layout");
    report.printLastLine();
    endRun(report.exitStatus());
}

} // namespace app::verification
