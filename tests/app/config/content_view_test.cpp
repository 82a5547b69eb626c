/*
 * The configuration window over a real AppModel under the offscreen platform: its fixed layout
 * as the layout report gives it, the title bar, the status line, Return and Escape, categories
 * set from the tree and from outside, the focus task, and that showing every category leaves
 * the draft untouched.
 */
#include "app/config/content_view.h"

#include "app/config/category_list.h"
#include "app/config/configuration_node.h"
#include "app/layout/grid_probes.h"
#include "app/layout/window_capture.h"
#include "app/config/status_line.h"
#include "app/config/title_bar.h"

#include "../../kit/kit_test_support.h"
#include "../model/model_environment.h"
#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

namespace {

using app::ContentView;
using app::GridProbes;
using namespace std::chrono_literals;

// A one-shot timer on fake time that a new start replaces, as the event loop's does.
class FakeFocusTimer : public app::RepaintTimer {
public:
    double uptime() const override { return now_; }
    void start(double delaySeconds, std::function<void()> fire) override
    {
        due_ = now_ + delaySeconds;
        fire_ = std::move(fire);
    }
    void advance(double seconds)
    {
        now_ += seconds;
        if (fire_ && now_ >= due_ - 1e-9)
            std::exchange(fire_, nullptr)();
    }

private:
    double now_ = 0;
    double due_ = 0;
    std::function<void()> fire_;
};

class ContentViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GridProbes::forceEnabled(true);
        model = environment.makeModel();
        view = std::make_unique<ContentView>(*model);
    }
    void TearDown() override
    {
        view.reset();
        GridProbes::forceEnabled(std::nullopt);
    }

    void showActive()
    {
        view->show();
        view->activateWindow();
        ASSERT_TRUE(app_test::waitUntil([&] { return view->isActiveWindow(); }, 2s));
    }
    static void settle() { app_test::drainEventQueue(); }
    QString shownNotice() const
    {
        auto *notice = view->panelArea()->findChild<QLabel *>(QStringLiteral("unavailable-notice"));
        return notice ? notice->text() : QString();
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<ContentView> view;
};

TEST_F(ContentViewTest, LayoutReportOfTheWindow)
{
    showActive();
    auto frame = [](const char *key) {
        const auto &probes = GridProbes::shared().probes();
        const auto found = probes.find(key);
        return found == probes.end()
                   ? QRectF()
                   : QRectF(found->second.x, found->second.y, found->second.width, found->second.height);
    };
    ASSERT_TRUE(app_test::waitUntil([&] { return !frame("probe:actions").isNull(); }, 2s));
    EXPECT_EQ(view->size(), QSize(556, 568));
    EXPECT_EQ(frame("area:configuration"), QRectF(0, 0, 556, 568));
    EXPECT_EQ(GridProbes::shared().probes().at("area:configuration").inset, 12);
    EXPECT_EQ(frame("probe:categories").topLeft(), QPointF(12, 12));
    EXPECT_EQ(frame("probe:categories").width(), 168);
    EXPECT_EQ(frame("probe:options").topLeft(), QPointF(12 + 168 + 12, 12));
    EXPECT_EQ(frame("probe:options").right(), 556 - 12);
    EXPECT_EQ(frame("probe:actions"), QRectF(12, 568 - 12 - 28, 556 - 24, 28));
    // The options column and the action bar share the 8 points between the two rows.
    EXPECT_EQ(frame("probe:options").bottom() + 8, frame("probe:actions").top());
    // The title bar starts level with the top of the category list.
    EXPECT_EQ(view->titleBar()->mapTo(view.get(), QPoint(0, 0)).y(),
              view->categoryList()->mapTo(view.get(), QPoint(0, 0)).y());

    const auto report = kit::Json::parse(GridProbes::shared().report({556, 568}).value());
    std::vector<std::string> configuration;
    for (const auto &p : report["probes"])
        if (p["area"] == "configuration")
            configuration.push_back(p["name"]);
    EXPECT_EQ(configuration, (std::vector<std::string>{"configuration", "categories", "options", "actions"}));
}

TEST_F(ContentViewTest, CaptureInAnyStateWritesItsReport)
{
    kit_test::TemporaryFolder folder;
    showActive();
    model->setConnectionError("Enter a host name or device path.");
    model->setCategory("Connection/SSH/Auth/Credentials");
    settle();
    const auto image = folder.path() / "configuration.png";
    ASSERT_TRUE(app::captureWindow(view.get(), QString::fromStdString(image.string())));
    std::ifstream in(folder.path() / "configuration-layout.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto report = kit::Json::parse(text.str());
    EXPECT_EQ(report["window"], (kit::Json{{"width", 556}, {"height", 568}}));
    std::set<std::string> names;
    for (const auto &p : report["probes"])
        names.insert(p["kind"].get<std::string>() + ":" + p["name"].get<std::string>());
    for (const char *key : {"area:configuration", "probe:categories", "probe:options", "probe:actions"})
        EXPECT_TRUE(names.count(key)) << key;
    EXPECT_EQ(QImage(QString::fromStdString(image.string())).size(), view->grab().size());
}

TEST_F(ContentViewTest, TitleBarFollowsTheCategory)
{
    EXPECT_EQ(view->titleBar()->text(), "Basic options for your session");
    model->setCategory("Window/Colours");
    EXPECT_EQ(view->titleBar()->text(), "Options controlling use of colours");
    EXPECT_EQ(app_test::shownToolTip(view->titleBar()->toolTip()), "Options controlling use of colours");
    model->setCategory("Connection/SSH/X11");
    EXPECT_EQ(view->titleBar()->text(), "X11");
    model->setCategory("");
    EXPECT_EQ(view->titleBar()->text(), "Session");
    EXPECT_EQ(view->defaultButton()->text(), "Open");
}

TEST_F(ContentViewTest, StatusLineFollowsTheModel)
{
    using Kind = app::StatusMessage::Kind;
    const std::optional<std::string> connection("Enter a host name or device path.");
    const std::optional<std::string> notice("Imported 2 host keys.");
    showActive();
    model->setHostKeyImportNotice(notice);
    model->setConnectionError(connection);
    EXPECT_EQ(view->statusLine()->message(), (app::StatusMessage{Kind::problem, *connection}));
    EXPECT_TRUE(view->statusLine()->textLabel()->isVisible());
    EXPECT_EQ(app_test::shownToolTip(view->statusLine()->toolTip()), *connection);
    model->setConnectionError(std::nullopt);
    EXPECT_EQ(view->statusLine()->message(), (app::StatusMessage{Kind::notice, *notice}));
    model->setHostKeyImportNotice(std::nullopt);
    EXPECT_FALSE(view->statusLine()->textLabel()->isVisible());
    // Nothing to say: About and Help at the left, Open beside Cancel at the right.
    EXPECT_EQ(view->defaultButton()->geometry().right() + 1 + 8, view->cancelButton()->x());
}

TEST_F(ContentViewTest, ReturnOpensOnceAndEscapeCancels)
{
    auto *field = new QLineEdit(view->panelArea()->widget());
    field->show();
    showActive();
    ASSERT_EQ(model->configurationWindow(), view.get());
    QSignalSpy open(view.get(), &ContentView::openRequested);
    QSignalSpy apply(view.get(), &ContentView::applyRequested);
    QSignalSpy cancel(view.get(), &ContentView::cancelRequested);

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(open.count(), 1);
    view->categoryList()->list()->setFocus();
    QTest::keyClick(view->categoryList()->list(), Qt::Key_Enter);
    EXPECT_EQ(open.count(), 2);
    QTest::mouseClick(view->defaultButton(), Qt::LeftButton);
    EXPECT_EQ(open.count(), 3);
    EXPECT_EQ(apply.count(), 0);

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(open.count(), 3);
}

TEST_F(ContentViewTest, ReturnInASheetLeavesTheWindowAlone)
{
    showActive();
    QSignalSpy open(view.get(), &ContentView::openRequested);
    auto *sheet = new QDialog(view.get());
    sheet->setWindowModality(Qt::WindowModal);
    auto *field = new QLineEdit(sheet);
    sheet->open();
    sheet->activateWindow();
    ASSERT_TRUE(app_test::waitUntil([&] { return sheet->isActiveWindow(); }, 2s));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(open.count(), 0);
    delete sheet;
}

TEST_F(ContentViewTest, ChoosingRowsAndChevrons)
{
    showActive();
    app::CategoryList *list = view->categoryList();
    QTest::mouseClick(list->list()
                          ->itemWidget(list->itemFor("Connection/SSH"))
                          ->findChild<QWidget *>(QStringLiteral("disclosure")),
                      Qt::LeftButton);
    ASSERT_TRUE(app_test::waitUntil([&] { return view->expanded().count("Connection/SSH") > 0; }, 2s));
    EXPECT_EQ(model->category(), "Session");
    ASSERT_NE(list->itemFor("Connection/SSH/Kex"), nullptr);

    const QRect kex = list->list()->visualItemRect(list->itemFor("Connection/SSH/Kex"));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, kex.center());
    EXPECT_EQ(model->category(), "Connection/SSH/Kex");
    EXPECT_EQ(view->titleBar()->text(), "Options controlling SSH key exchange");

    // Collapsing the parent hides the row but keeps the category and its title.
    QTest::mouseClick(list->list()
                          ->itemWidget(list->itemFor("Connection"))
                          ->findChild<QWidget *>(QStringLiteral("disclosure")),
                      Qt::LeftButton);
    ASSERT_TRUE(app_test::waitUntil([&] { return !list->itemFor("Connection/SSH/Kex"); }, 2s));
    EXPECT_EQ(model->category(), "Connection/SSH/Kex");
    EXPECT_EQ(view->titleBar()->text(), "Options controlling SSH key exchange");
}

TEST_F(ContentViewTest, ACategorySetFromOutsideIsExpandedAndScrolledTo)
{
    showActive();
    view->categoryList()->resize(168, 200);
    model->setCategory("Connection/SSH/Auth/Credentials");
    for (const char *path : {"Connection", "Connection/SSH", "Connection/SSH/Auth"})
        EXPECT_TRUE(view->expanded().count(path)) << path;
    QListWidgetItem *row = view->categoryList()->itemFor("Connection/SSH/Auth/Credentials");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    QListWidget *list = view->categoryList()->list();
    EXPECT_TRUE(app_test::waitUntil(
        [&] { return list->viewport()->rect().contains(list->visualItemRect(row)); }, 2s));
}

TEST_F(ContentViewTest, HostFocusFollowsTheSessionCategory)
{
    showActive();
    ASSERT_TRUE(app_test::waitUntil([&] { return view->hostFocused(); }, 2s));
    model->setCategory("Terminal");
    EXPECT_FALSE(view->hostFocused());
    model->setCategory("Session");
    EXPECT_TRUE(view->hostFocused());

    // On fake time: a request 40 ms after the first restarts the wait, so the focus is placed
    // once, 100 ms after the last request and not 100 ms after the first.
    FakeFocusTimer timer;
    view->setFocusTimer(timer);
    QSignalSpy focus(view.get(), &ContentView::hostFocusedChanged);
    model->requestConfigurationFocus();
    EXPECT_FALSE(view->hostFocused());
    timer.advance(0.04);
    model->requestConfigurationFocus();
    timer.advance(0.07);
    EXPECT_FALSE(view->hostFocused());
    timer.advance(0.03);
    EXPECT_TRUE(view->hostFocused());
    int placed = 0;
    for (const auto &change : focus)
        placed += change.front().toBool();
    EXPECT_EQ(placed, 1);

    model->setCategory("Window");
    model->requestConfigurationFocus();
    timer.advance(0.15);
    EXPECT_FALSE(view->hostFocused());
}

TEST_F(ContentViewTest, ShowingEveryCategoryAddsNothingToTheDraft)
{
    showActive();
    const kit::ConnectionProfile before = model->draft();
    std::vector<std::string> categories = app::ConfigurationNode::paths();
    categories.insert(categories.end(), {"", "Elsewhere", "Connection/SSH/X11"});
    for (const auto &category : categories) {
        model->setCategory(category);
        settle();
        EXPECT_EQ(model->draft(), before) << category;
        EXPECT_TRUE(view->panelArea()->isVisible()) << category;
    }
    // Pages this build does not have yet say so.
    model->setCategory("Connection/SSH/X11");
    EXPECT_EQ(shownNotice(), "These options are not available in this build.");
}

} // namespace
