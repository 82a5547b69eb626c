/*
 * TerminalWindowController's sizing on the offscreen platform (one 800 x 800 screen, 2-pixel
 * frame margins): the opening size and cascade, the room a missing font's warning takes, the remote side's resize, move and geometry
 * requests reaching the window through the session, the resize policy, the dragging minimum,
 * live resizes, full screen from Alt-Return, and printing the current window behind its print
 * dialog.
 */
#include "../model/model_environment.h"
#include "prompt_test_support.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/printing/terminal_printing.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

using app::ApplicationGeometryQuery;
using app::ApplicationResizeRequest;
using app::TerminalWindowController;
using Policy = kit::TerminalResizePolicy;

kit::TerminalOptions opening(int columns, int rows, kit::TerminalOptions options = {})
{
    options.initialDimensions = kit::TerminalDimensions(columns, rows);
    return options;
}

void settle() { app_test::drainEventQueue(); }

std::string liveSizeError(TerminalWindowController &controller, int columns, int rows)
{
    try {
        controller.liveContentSize(kit::TerminalDimensions(columns, rows),
                                   controller.workspace().session().options(),
                                   controller.visibleScreenFrame());
    } catch (const kit::ProfileError &error) {
        return error.message();
    }
    return {};
}

class WindowSizingTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // A controller listed in the model around a running session that lets the remote side
    // resize and move its window, the window shown and laid out.
    TerminalWindowController &open(kit::TerminalOptions options = {})
    {
        options.setFlag(kit::TerminalFlag::no_remote_resize, false);
        auto session = std::make_unique<app::TerminalSession>(std::move(options));
        session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
        auto &controller =
            model->addTerminalWindow(std::make_unique<TerminalWindowController>(*model, std::move(session)));
        controller.window()->show();
        settle();
        return controller;
    }

    static app::TerminalSession &sessionOf(TerminalWindowController &controller)
    {
        return controller.workspace().session();
    }
    static app::TerminalCanvas &canvasOf(TerminalWindowController &controller)
    {
        return *controller.content().canvas();
    }
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
};

TEST_F(WindowSizingTest, TheOpeningSizeGivesTheGridAndKeepsTheWindowOnScreen)
{
    TerminalWindowController &controller = open(opening(80, 24));
    app::TerminalSession &session = sessionOf(controller);
    EXPECT_EQ(session.columns(), 80);
    EXPECT_EQ(session.rows(), 24);
    EXPECT_TRUE(screen().contains(controller.window()->frameGeometry()));

    // Taller or wider than the screen: cut to its content area, fewer rows or columns.
    for (const auto &[columns, rows] : {std::pair(80, 200), std::pair(300, 24)}) {
        TerminalWindowController &large = open(opening(columns, rows));
        const QRect frame = large.window()->frameGeometry();
        EXPECT_TRUE(screen().contains(frame)) << columns << "x" << rows;
        EXPECT_EQ(rows == 200 ? frame.height() : frame.width(), 800);
        EXPECT_LT(rows == 200 ? sessionOf(large).rows() : sessionOf(large).columns(),
                  rows == 200 ? rows : columns);
    }
}

TEST_F(WindowSizingTest, AMissingSavedFontKeepsTheGridAndReservesTheWarningRow)
{
    kit::TerminalOptions options = opening(43, 11);
    options.font = kit::TerminalFont{"Kestrune Missing Fixture Font", 16};
    TerminalWindowController &controller = open(options);
    EXPECT_EQ(sessionOf(controller).columns(), 43);
    EXPECT_EQ(sessionOf(controller).rows(), 11);
    const app::TerminalWindowFooter &footer = *controller.content().footer();
    const QWidget *warning = footer.row(app::TerminalWindowFooter::Row::fontWarning);
    ASSERT_TRUE(warning->isVisible());
    EXPECT_GT(footer.height(), 0);
    // The footer shows that row alone, and the canvas has all the rest of the content.
    EXPECT_EQ(controller.content().height() - canvasOf(controller).height(), footer.height());
    EXPECT_EQ(footer.height(), warning->height());
}

TEST_F(WindowSizingTest, ASmallTerminalLowersTheMinimumAndCascadingStepsDownAndRight)
{
    TerminalWindowController &small = open(opening(10, 3));
    app::TerminalHostWindow &window = *small.window();
    EXPECT_LT(window.width(), 480);
    EXPECT_LT(window.height(), 320);
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(sessionOf(small).columns(), 10);

    // Windows without an opening size keep 900 x 600 and their place, even off the screen.
    TerminalWindowController &first = open();
    TerminalWindowController &second = open();
    EXPECT_EQ(first.window()->size(), QSize(900, 600));
    EXPECT_EQ(second.window()->pos() - first.window()->pos(), QPoint(24, 24));
    EXPECT_LT(first.window()->x(), 0);
}

TEST_F(WindowSizingTest, ARemoteGridRequestResizesWindowAndGridUnderEveryPolicy)
{
    for (const Policy policy : {Policy::resizeGrid, Policy::forbid, Policy::scaleFont}) {
        kit::TerminalOptions options;
        options.resizePolicy = policy;
        TerminalWindowController &controller = open(opening(40, 10, options));
        app::TerminalSession &session = sessionOf(controller);
        // The engine hands the request over at its next update, which the session's tick runs.
        session.feed("\x1b[8;20;60t");
        EXPECT_TRUE(app_test::waitUntil([&] { return session.columns() == 60; }, 5s));
        EXPECT_EQ(session.columns(), 60);
        EXPECT_EQ(session.rows(), 20);
        const QSize canvas = canvasOf(controller).size();
        // The canvas holds exactly the grid: padding 4 and the scroll bar around the cells.
        const app::CellSize cell = canvasOf(controller).cellSize();
        EXPECT_EQ(canvas.height(), int(cell.height * 20 + 8)) << int(policy);
        EXPECT_EQ(canvas.width(), int(std::ceil(cell.width * 60 + 8 + 16))) << int(policy);
        const bool fixed = policy == Policy::forbid;
        EXPECT_EQ(controller.window()->minimumSize() == controller.window()->maximumSize(), fixed);
    }
}

TEST_F(WindowSizingTest, AGridThatDoesNotFitIsRefusedAndChangesNothing)
{
    TerminalWindowController &controller = open(opening(40, 10));
    app::TerminalSession &session = sessionOf(controller);
    const QSize before = controller.window()->size();
    EXPECT_EQ(liveSizeError(controller, 1000, 24),
              "This terminal size does not fit on the current display. Choose fewer columns or "
              "rows, or a smaller font.");
    session.onResizeRequest(session, {ApplicationResizeRequest::Grid{kit::TerminalDimensions(1000, 24)}});
    EXPECT_EQ(controller.window()->size(), before);
    EXPECT_EQ(session.columns(), 40);
}

TEST_F(WindowSizingTest, APixelRequestSizesTheCanvas)
{
    TerminalWindowController &controller = open(opening(40, 10));
    app::TerminalSession &session = sessionOf(controller);
    const double scale = controller.window()->devicePixelRatioF();
    const auto pixels = [&](int width, int height) {
        session.onResizeRequest(session, {ApplicationResizeRequest::Pixels{width, height}});
        return canvasOf(controller).size();
    };
    EXPECT_EQ(pixels(int(600 * scale), int(300 * scale)), QSize(600, 300));
    EXPECT_EQ(pixels(-1, int(200 * scale)), QSize(600, 200));
    EXPECT_EQ(session.rows(), int((200 - 8) / canvasOf(controller).cellSize().height));
    EXPECT_EQ(session.windowGeometry(session, ApplicationGeometryQuery::pixels),
              std::pair(int(600 * scale), int(200 * scale)));
    // Past the screen, or too narrow for two columns: nothing changes.
    EXPECT_EQ(pixels(int(2000 * scale), -1), QSize(600, 200));
    EXPECT_EQ(pixels(30, -1), QSize(600, 200));
}

TEST_F(WindowSizingTest, ASizeRequestLeavesRoomForTheWindowsMenuBar)
{
    TerminalWindowController &controller = open(opening(40, 10));
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = sessionOf(controller);
    auto *bar = new QMenuBar;
    bar->addMenu(QStringLiteral("Window"));
    window.setMenuBar(bar);
    settle();
    const int barHeight = window.menuBarExtent().height();
    ASSERT_GT(barHeight, 0);

    // Height 0: the whole visible height, the bar included, and no more.
    const double scale = window.devicePixelRatioF();
    session.onResizeRequest(session, {ApplicationResizeRequest::Pixels{int(400 * scale), 0}});
    settle();
    EXPECT_EQ(window.frameGeometry().bottom(), screen().bottom());
    EXPECT_EQ(window.frameGeometry().top(), screen().top());

    // The most rows the visible height holds without the bar, which it cannot hold with it.
    const QMargins margins = window.windowHandle()->frameMargins();
    const double cell = canvasOf(controller).cellSize().height;
    const double room = screen().height() - margins.top() - margins.bottom() - 8;
    const int rows = int(room / cell);
    ASSERT_LT(room - rows * cell, barHeight) << "the bar would still fit beside those rows";
    const int before = session.rows();
    session.onResizeRequest(session, {ApplicationResizeRequest::Grid{kit::TerminalDimensions(40, rows)}});
    settle();
    EXPECT_EQ(session.rows(), before);
    EXPECT_EQ(liveSizeError(controller, 40, rows),
              "This terminal size does not fit on the current display. Choose fewer columns or rows, or a "
              "smaller font.");
}

TEST_F(WindowSizingTest, ARemoteMoveLandsFromTheScreensTopLeftAndIsReported)
{
    TerminalWindowController &controller = open(opening(40, 10));
    app::TerminalSession &session = sessionOf(controller);
    app::TerminalHostWindow &window = *controller.window();
    session.onMoveRequest(session, 100, 30);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 30));
    EXPECT_EQ(session.windowGeometry(session, ApplicationGeometryQuery::position), std::pair(100, 30));

    session.onMoveRequest(session, 790, 790);
    EXPECT_EQ(window.frameGeometry().bottomRight(), screen().bottomRight());

    // A request for a session this window no longer shows is ignored, a query answers nothing.
    app::TerminalSession other{kit::TerminalOptions{}};
    session.onMoveRequest(other, 100, 30);
    EXPECT_EQ(window.frameGeometry().bottomRight(), screen().bottomRight());
    EXPECT_EQ(session.windowGeometry(other, ApplicationGeometryQuery::position), std::nullopt);

    // A window larger than the screen is not moved.
    TerminalWindowController &large = open();
    const QPoint place = large.window()->pos();
    sessionOf(large).onMoveRequest(sessionOf(large), 10, 10);
    EXPECT_EQ(large.window()->pos(), place);
}

TEST_F(WindowSizingTest, AltReturnTogglesFullScreenWhereTheWindowMayResize)
{
    kit::TerminalOptions options = opening(40, 10);
    options.fullScreenOnOptionReturn = true;
    TerminalWindowController &controller = open(options);
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalCanvas &canvas = canvasOf(controller);
    app::TerminalSession &session = sessionOf(controller);
    const QSize normal = window.size();

    QTest::keyClick(&canvas, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(window.changingFullScreen);
    settle();
    EXPECT_EQ(window.size(), screen().size());

    // In full screen the remote side cannot size or move the window.
    EXPECT_EQ(liveSizeError(controller, 40, 10), "Exit full screen to set an exact terminal size.");
    session.onResizeRequest(session, {ApplicationResizeRequest::Grid{kit::TerminalDimensions(20, 5)}});
    session.onMoveRequest(session, 100, 30);
    EXPECT_EQ(window.size(), screen().size());
    EXPECT_NE(session.columns(), 20);

    EXPECT_TRUE(window.takeFullScreenKey(true)) << "a repeat is taken";
    EXPECT_TRUE(window.isFullScreen()) << "and does not toggle";
    QTest::keyClick(&canvas, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(window.isFullScreen());
    settle();
    EXPECT_EQ(window.size(), normal);
}

TEST_F(WindowSizingTest, AForbiddingSessionKeepsItsSizeAndTypesAltReturn)
{
    kit::TerminalOptions options = opening(40, 10);
    options.resizePolicy = Policy::forbid;
    TerminalWindowController &controller = open(options);
    app::TerminalHostWindow &window = *controller.window();
    const QSize size = window.size();
    EXPECT_FALSE(window.isResizable());
    EXPECT_EQ(window.maximumSize(), size);
    EXPECT_FALSE(window.takeFullScreenKey(false));

    // The window manager may still take it to full screen; leaving brings the fixed size back.
    window.showFullScreen();
    settle();
    EXPECT_EQ(window.size(), screen().size());
    window.setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.maximumSize(), size);
    EXPECT_FALSE(window.changingFullScreen);

    kit::TerminalOptions resizable = sessionOf(controller).options();
    resizable.resizePolicy = Policy::resizeGrid;
    sessionOf(controller).reconfigure(resizable);
    controller.refreshResizePolicy();
    EXPECT_TRUE(window.isResizable());
    EXPECT_GT(window.maximumWidth(), size.width());
}

TEST_F(WindowSizingTest, AWideInsetLimitsHowSmallTheUserMayDrag)
{
    TerminalWindowController &controller = open(opening(2, 2));
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = sessionOf(controller);
    window.resize(300, 200);
    kit::TerminalOptions options = session.options();
    options.sunkenEdge = true;
    options.textPadding = 32;
    // Still fits: the canvas is larger than two cells inside the wide inset.
    EXPECT_NO_THROW(controller.validateLiveCanvasInset(options));
    session.reconfigure(options);
    settle();

    window.resize(10, 10);
    const app::CellSize cell = canvasOf(controller).cellSize();
    const QSize canvas = canvasOf(controller).size();
    EXPECT_GE(canvas.width(), 2 * cell.width + 2 * 34 + 16);
    EXPECT_GE(canvas.height(), 2 * cell.height + 2 * 34);

    // With the default inset only the window's own minimum applies.
    options.sunkenEdge = false;
    options.textPadding = 4;
    session.reconfigure(options);
    settle();
    window.resize(10, 10);
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_LT(canvasOf(controller).width(), 2 * cell.width + 2 * 34 + 16);
    options.textPadding = 32;
    EXPECT_THROW(controller.validateLiveCanvasInset(options), kit::ProfileError);
}

TEST_F(WindowSizingTest, AResizeTheApplicationDidNotMakeIsALiveResizeUntilItRests)
{
    TerminalWindowController &controller = open(opening(40, 10));
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = sessionOf(controller);
    EXPECT_FALSE(window.isInLiveResize());
    window.resize(window.width() + 40, window.height());
    EXPECT_TRUE(window.isInLiveResize());
    EXPECT_TRUE(window.liveResizeModifiers(window).has_value());
    const QPoint place = window.pos();
    session.onMoveRequest(session, 100, 30);
    EXPECT_EQ(window.pos(), place) << "no move during a live resize";

    EXPECT_TRUE(app_test::waitUntil([&] { return !window.isInLiveResize(); }, 5s));
    EXPECT_FALSE(window.liveResizeModifiers(window).has_value());
    session.onMoveRequest(session, 100, 30);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 30));
}

TEST_F(WindowSizingTest, AZoomFitsTheFontUnderScaleOnZoomAndADragChangesTheGrid)
{
    kit::TerminalOptions options = opening(40, 10);
    options.resizePolicy = Policy::scaleFontOnZoom;
    TerminalWindowController &controller = open(options);
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = sessionOf(controller);
    const double size = canvasOf(controller).regularFont().pixelSize();

    // The maximised size comes from the platform after zoom() has returned.
    window.zoom();
    ASSERT_TRUE(app_test::waitUntil([&] { return !window.performingZoom; }, 5s));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(std::pair(session.columns(), session.rows()), std::pair(40, 10));
    EXPECT_GT(canvasOf(controller).regularFont().pixelSize(), size);

    window.zoom();
    ASSERT_TRUE(app_test::waitUntil([&] { return !window.performingZoom; }, 5s));
    window.resize(window.width() + 100, window.height());
    EXPECT_GT(session.columns(), 40);
}

TEST_F(WindowSizingTest, ScaleFontKeepsTheGridAtEveryFactorAndResizeGridBringsTheFontBack)
{
    kit::TerminalOptions options = opening(80, 24);
    options.resizePolicy = Policy::scaleFont;
    TerminalWindowController &controller = open(options);
    app::TerminalHostWindow &window = *controller.window();
    app::TerminalSession &session = sessionOf(controller);
    const QSize openingSize = window.size();
    const int configured = canvasOf(controller).regularFont().pixelSize();
    const auto grid = [&] { return std::pair(session.columns(), session.rows()); };
    const auto scaledBy = [&](double factor) {
        window.resize((QSizeF(openingSize) * factor).toSize());
        settle();
        return canvasOf(controller).regularFont().pixelSize();
    };

    EXPECT_LT(scaledBy(0.8), configured);
    EXPECT_EQ(grid(), std::pair(80, 24));
    EXPECT_GT(scaledBy(1.15), configured);
    EXPECT_EQ(grid(), std::pair(80, 24));
    EXPECT_EQ(scaledBy(1.0), configured) << "back at the opening size, exactly the configured font";
    EXPECT_EQ(grid(), std::pair(80, 24));
    scaledBy(0.8);

    kit::TerminalOptions grids = session.options();
    grids.resizePolicy = Policy::resizeGrid;
    session.reconfigure(grids);
    controller.refreshResizePolicy();
    settle();
    EXPECT_EQ(canvasOf(controller).regularFont().pixelSize(), configured);
    const int columns = session.columns();
    window.resize(window.width() + int(5 * canvasOf(controller).cellSize().width), window.height());
    settle();
    EXPECT_EQ(canvasOf(controller).regularFont().pixelSize(), configured);
    EXPECT_EQ(session.columns(), columns + 5);
}

// Printing the current terminal window.
std::string pdfText(const QString &pdf)
{
    QProcess process;
    process.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(30000));
    return process.readAllStandardOutput().toStdString();
}

TEST_F(WindowSizingTest, PrintTerminalPrintsTheCurrentWindowsText)
{
    std::vector<std::unique_ptr<app::TerminalPrintOperation>> jobs;
    model->presentPrintJob = [&](std::unique_ptr<app::TerminalPrintOperation> job, QWidget *window) {
        EXPECT_EQ(window, model->terminalController()->window());
        jobs.push_back(std::move(job));
    };
    model->printTerminal();
    EXPECT_TRUE(jobs.empty()) << "no terminal window";

    TerminalWindowController &controller = open();
    model->activate(controller);
    sessionOf(controller).feed("first line\r\nsecond line\r\n");
    model->printTerminal();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->jobTitle(), QStringLiteral("Test \u2014 Kestrune"));
    QTemporaryDir folder;
    const QString pdf = folder.filePath("terminal.pdf");
    jobs[0]->printer().setOutputFormat(QPrinter::PdfFormat);
    jobs[0]->printer().setOutputFileName(pdf);
    ASSERT_TRUE(jobs[0]->print());
    const std::string text = pdfText(pdf);
    EXPECT_LT(text.find("first line"), text.find("second line")) << text;
    EXPECT_NE(text.find("second line"), std::string::npos) << text;

    // Not over a sheet.
    (new app::PromptSheet(controller.window(), app::SheetStyle::warning, "Busy", ""))->begin();
    model->printTerminal();
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(WindowSizingTest, PrintTerminalAttachesAWindowModalPrintDialogToTheCurrentWindow)
{
    const auto printDialogs = [] {
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += qobject_cast<QPrintDialog *>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    };
    model->printTerminal();
    EXPECT_EQ(printDialogs(), 0) << "no terminal window";

    TerminalWindowController &controller = open();
    model->activate(controller);
    controller.window()->show();
    model->printTerminal();
    auto *dialog = qobject_cast<QPrintDialog *>(app::attachedSheet(controller.window()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), controller.window());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(printDialogs(), 1);
    dialog->reject();
    EXPECT_TRUE(app_test::waitUntil([&] { return !app::attachedSheet(controller.window()); }, 5s));
}

TEST_F(WindowSizingTest, TooMuchTextShowsTheAlertOnTheWindow)
{
    bool presented = false;
    model->presentPrintJob = [&](std::unique_ptr<app::TerminalPrintOperation>, QWidget *) {
        presented = true;
    };
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::savelines, 60000);
    TerminalWindowController &controller = open(options);
    model->activate(controller);
    const std::string line(79, 'x');
    std::string lines;
    for (int n = 0; n < 1000; ++n)
        lines += line + "\r\n";
    for (int chunk = 0; chunk < 55; ++chunk)
        sessionOf(controller).feed(lines);
    // The engine gives up copying this much and answers empty text.
    ASSERT_EQ(sessionOf(controller).copy(true), "");

    model->printTerminal();
    EXPECT_FALSE(presented);
    auto *alert = qobject_cast<app::PromptSheet *>(app::attachedSheet(controller.window()));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Unable to print terminal");
    EXPECT_EQ(alert->informativeText(), "This terminal contains too much text to print at once. "
                                        "Reduce its scrollback before printing (4 MiB maximum).");
    ASSERT_EQ(alert->buttons().size(), 1u);
    alert->buttons()[0]->click();
}

} // namespace
