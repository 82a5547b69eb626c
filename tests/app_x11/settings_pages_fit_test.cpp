/*
 * Every category of the configuration window on a real X server with a window manager, at the
 * window's default font: its page lays out to the options pane's width with every text whole
 * (its title, the shown choice of each picker), Tab reaches each field with the pane scrolling
 * it wholly into view (a field that cannot take the focus is shown with the scroller), and the
 * window keeps its frame; while Change Settings lends the window a session's options, each live
 * category's prefixed title shows whole; the Colours page's red, green and blue fields stand on
 * one baseline; and the action bar's status line shows its messages whole on two lines.
 */
#include "shown_configuration_window.h"
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/config/configuration_node.h"
#include "app/config/status_line.h"
#include "app/config/title_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether all of `widget` lies in the pane's visible part.
bool wholeInView(const QScrollArea *pane, const QWidget *widget)
{
    const QRect shown(widget->mapTo(pane->viewport(), QPoint(0, 0)), widget->size());
    return pane->viewport()->rect().contains(shown);
}

std::string placeOf(const QScrollArea *pane, const QWidget *widget)
{
    const QPoint at = widget->mapTo(pane->viewport(), QPoint(0, 0));
    return widget->accessibleName().toStdString() + " at " + std::to_string(at.x()) + "," +
           std::to_string(at.y()) + " " + std::to_string(widget->width()) + "x" +
           std::to_string(widget->height()) + " in " + std::to_string(pane->viewport()->width()) + "x" +
           std::to_string(pane->viewport()->height());
}

// A new page's scroll area takes a few event-loop turns to size itself and decide on its scroll
// bar; runs them until nothing moves.
void settle(const QScrollArea *pane)
{
    const auto geometry = [pane] { return std::make_pair(pane->viewport()->size(), pane->widget()->size()); };
    for (int turn = 0; turn < 20; ++turn) {
        const auto before = geometry();
        QCoreApplication::processEvents();
        if (geometry() == before)
            return;
    }
    ADD_FAILURE() << "the pane never settles";
}

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

// The fields Tab reaches, from the page's first control on, each checked wholly in view as the
// pane scrolls to follow the focus; stops when the focus leaves the page or comes round again.
std::set<const QLineEdit *> tabThroughPage(const std::string &category, QScrollArea *pane)
{
    QWidget *content = pane->widget();
    QWidget *first = content->nextInFocusChain();
    while (first != content && !(content->isAncestorOf(first) && takesTabFocus(first)))
        first = first->nextInFocusChain();
    std::set<const QLineEdit *> reached;
    if (first == content)
        return reached;
    first->setFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 200; ++presses) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !content->isAncestorOf(focused) || (presses > 0 && focused == first))
            return reached;
        if (auto *field = qobject_cast<QLineEdit *>(focused)) {
            reached.insert(field);
            EXPECT_TRUE(wholeInView(pane, field)) << category << " " << placeOf(pane, field);
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    ADD_FAILURE() << category << ": Tab never leaves the page";
    return reached;
}

TEST(SettingsPagesFit, EveryPageFitsThePaneWidthAndScrollsToEachFieldInAFixedWindow)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show(true));
    app::ContentView &view = window.view;
    app::AppModel *model = window.model.get();
    // The manager's frame arrives after the window is shown.
    ASSERT_TRUE(app_test::waitUntil([&] { return view.frameGeometry() != view.geometry(); },
                                    std::chrono::seconds(10)))
        << "the window manager never framed the window";
    const QRect frame = view.frameGeometry();
    for (const std::string &category : app::ConfigurationNode::paths()) {
        model->setCategory(category);
        QCoreApplication::processEvents();
        QScrollArea *pane = view.panelArea();
        QWidget *content = pane->widget();
        ASSERT_NE(content, nullptr) << category;
        settle(pane);
        EXPECT_EQ(view.frameGeometry(), frame) << category;
        EXPECT_LE(content->minimumSizeHint().width(), pane->viewport()->width()) << category;
        EXPECT_LE(content->width(), pane->viewport()->width()) << category;
        for (const std::string &problem : app_test::clippedUnder(&view))
            ADD_FAILURE() << category << ": " << problem;
        EXPECT_EQ(view.titleBar()->shownText().toStdString(), view.titleBar()->text().toStdString())
            << category;

        // A user tabs to a field and the pane follows; a field that cannot take the focus is
        // shown by dragging the scroller.
        const std::set<const QLineEdit *> reached = tabThroughPage(category, pane);
        for (QLineEdit *field : content->findChildren<QLineEdit *>()) {
            if (!field->isVisibleTo(content))
                continue;
            if (takesTabFocus(field)) {
                EXPECT_TRUE(reached.contains(field))
                    << category << ": Tab skips " << field->accessibleName().toStdString();
                continue;
            }
            QScrollBar *scroller = pane->verticalScrollBar();
            const int top = field->mapTo(content, QPoint(0, 0)).y();
            scroller->setValue(top + field->height() - pane->viewport()->height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(wholeInView(pane, field)) << category << " " << placeOf(pane, field);
        }
    }
}

// While Change Settings lends the window a running session's options, each category it offers
// shows its prefixed title whole, the taller bar and the page below it still inside the frame.
TEST(SettingsPagesFit, ChangeSettingsTitlesShowWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show(true));
    app::ContentView &view = window.view;
    app::AppModel *model = window.model.get();
    model->configuration().setReconfiguring(true);
    for (const std::string &category : app::ConfigurationNode::paths()) {
        if (!app::categoryAvailable(category, true))
            continue;
        model->setCategory(category);
        QCoreApplication::processEvents();
        settle(view.panelArea());
        const app::TitleBar *bar = view.titleBar();
        ASSERT_TRUE(bar->text().startsWith(QStringLiteral("Change Settings: "))) << category;
        EXPECT_EQ(bar->shownText().toStdString(), bar->text().toStdString()) << category;
        for (const std::string &problem : app_test::clippedUnder(&view))
            ADD_FAILURE() << category << ": " << problem;
    }
    model->configuration().setReconfiguring(false);
}

} // namespace

namespace {

TEST(SettingsPagesFit, TheColourComponentsStandOnOneBaseline)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show());
    window.model->setCategory("Window/Colours");
    QCoreApplication::processEvents();
    QWidget *content = window.view.panelArea()->widget();
    ASSERT_NE(content, nullptr);
    settle(window.view.panelArea());
    // Each field and its label, in the page's coordinates, left to right.
    std::vector<std::pair<QRect, QRect>> shown;
    for (const char *name : {"Red", "Green", "Blue"}) {
        QLineEdit *field = nullptr;
        for (QLineEdit *candidate : content->findChildren<QLineEdit *>())
            if (candidate->accessibleName() == QString::fromLatin1(name))
                field = candidate;
        ASSERT_NE(field, nullptr) << name;
        const QLabel *label = nullptr;
        for (const QLabel *candidate : content->findChildren<QLabel *>())
            if (candidate->buddy() == field)
                label = candidate;
        ASSERT_NE(label, nullptr) << name;
        shown.emplace_back(QRect(field->mapTo(content, QPoint(0, 0)), field->size()),
                           QRect(label->mapTo(content, QPoint(0, 0)), label->size()));
    }
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first.top(), shown[0].first.top()) << i;
        EXPECT_EQ(shown[i].first.height(), shown[0].first.height()) << i;
        EXPECT_EQ(shown[i].second.top(), shown[0].second.top()) << i;
        EXPECT_GT(shown[i].second.left(), shown[i - 1].first.right()) << i;
    }
}

TEST(SettingsPagesFit, TheActionBarShowsTwoLineMessagesWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app_test::ShownConfigurationWindow window;
    ASSERT_TRUE(window.show());
    app::ContentView &view = window.view;
    app::AppModel *model = window.model.get();
    // Validation sentences, the refusals of an undo after later edits, and the notices of a trust
    // import and of its undo.
    const char *problems[] = {
        "Enter only the host name or IP address. Use the Username field for your login.",
        "Enter a host name or device path.",
        "Choose an absolute log file path, without control characters, shorter than 4096 bytes.",
        "Unable to undo import after other session edits. Your current sessions have been preserved.",
        "Unable to undo trust import after later trust changes. Current trust has been preserved."};
    const char *notices[] = {"Host-key trust import updated. Running connections are unchanged.",
                             "Imported 1 trusted host key."};
    // Each shows as it is, not cut with an ellipsis, and its lines all fit the label.
    const auto expectWhole = [&view](const char *message) {
        QCoreApplication::processEvents();
        EXPECT_EQ(view.statusLine()->textLabel()->text().toStdString(), message);
        for (const std::string &cut : app_test::clippedUnder(&view))
            ADD_FAILURE() << message << ": " << cut;
    };
    for (const char *problem : problems) {
        model->setConnectionError(std::string(problem));
        expectWhole(problem);
    }
    model->setConnectionError(std::nullopt);
    for (const char *notice : notices) {
        model->setHostKeyImportNotice(std::string(notice));
        expectWhole(notice);
    }
}

} // namespace
