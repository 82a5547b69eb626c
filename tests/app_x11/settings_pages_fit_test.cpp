/*
 * Every category of the configuration window on a real X server with a window manager, at the
 * window's default font: its page lays out to the options pane's width, Tab reaches each field
 * with the pane scrolling it wholly into view (a field that cannot take the focus is shown with
 * the scroller), and the window keeps its frame.
 */
#include "x_application.h"

#include "../app/model/model_environment.h"
#include "../app/qt_application.h"

#include "app/config/configuration_node.h"
#include "app/config/content_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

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
           std::to_string(widget->height()) + " in " + std::to_string(pane->viewport()->width()) +
           "x" + std::to_string(pane->viewport()->height());
}

// A new page's scroll area takes a few event-loop turns to size itself and decide on its scroll
// bar; runs them until nothing moves.
void settle(const QScrollArea *pane)
{
    const auto geometry = [pane] {
        return std::make_pair(pane->viewport()->size(), pane->widget()->size());
    };
    for (int turn = 0; turn < 20; ++turn) {
        const auto before = geometry();
        QCoreApplication::processEvents();
        if (geometry() == before)
            return;
    }
    ADD_FAILURE() << "the pane never settles";
}

// What `widget` needs to show its text whole, or nothing for a widget this check leaves alone: a
// widget that ignores its size hint fits its text itself (the window's title bar elides), a
// wrapping label flows, and a push or tool button is measured by its text and frame, as the style's
// minimum button width is no cut-off (the Session panel's buttons are narrower on purpose, and
// the category tree's disclosure buttons show no text).
std::optional<QSize> needs(const QWidget *widget)
{
    if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return std::nullopt;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->wordWrap() || label->text().isEmpty() ? std::nullopt
                                                            : std::optional(widget->minimumSizeHint());
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget)) {
        const QString text = static_cast<const QAbstractButton *>(widget)->text();
        if (text.isEmpty())
            return std::nullopt;
        const int frame =
            widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        return widget->fontMetrics().size(Qt::TextShowMnemonic, text) + QSize(2 * frame, 0);
    }
    if (qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QAbstractButton *>(widget) ||
        qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QLineEdit *>(widget))
        return widget->minimumSizeHint();
    return std::nullopt;
}

// A title, picker, field or button narrower or lower than its text needs is cut off; says which.
std::optional<std::string> cutOff(const QWidget *widget)
{
    const std::optional<QSize> needed = needs(widget);
    if (!needed || (widget->width() >= needed->width() && widget->height() >= needed->height()))
        return std::nullopt;
    QString text = widget->accessibleName();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        text = box->title();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\" " +
           std::to_string(widget->width()) + "x" + std::to_string(widget->height()) + ", needs " +
           std::to_string(needed->width()) + "x" + std::to_string(needed->height());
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
    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model = environment.makeModel();
    app::ContentView view(*model);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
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
        for (const QWidget *widget : view.findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(&view))
                continue;
            const std::optional<std::string> cut = cutOff(widget);
            EXPECT_FALSE(cut) << category << ": " << cut.value_or("");
        }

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

} // namespace
