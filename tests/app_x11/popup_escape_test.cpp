/*
 * Escape pressed on a real X server to close a popup of the configuration window (a picker's
 * list, a pull-down menu) closes that popup and nothing else: the window's Cancel, whose
 * shortcut is Escape, does not run, so with no terminal open the application is not asked to
 * quit and the draft stays. Escape with no popup open still cancels. A sheet's picker likewise
 * keeps its Escape from the sheet.
 */
#include "x_application.h"

#include "../app/model/model_environment.h"
#include "../app/qt_application.h"

#include "app/config/content_view.h"
#include "app/settings/serial_device_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

namespace {

using namespace std::chrono_literals;

class PopupEscape : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
        app::AppModelServices services;
        services.terminateApplication = [this] { ++quitRequests; };
        model = environment.makeModel(std::move(services));
        // The window the application shows: the content in a window of its own, whose Cancel
        // goes to the model.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new app::ContentView(*model);
        layout->addWidget(view);
        QObject::connect(view, &app::ContentView::cancelRequested, model.get(),
                         &app::AppModel::cancelConfiguration);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Opens a popup with `open` (which may not return while it is open), presses Escape on the
    // X server once it shows, waits for it to close, then gives a stray Cancel time to arrive.
    void escapeFrom(const std::function<void()> &open)
    {
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&pressed] {
            const QWidget *popup = QApplication::activePopupWidget();
            if (pressed || !popup || !popup->windowHandle() || !popup->windowHandle()->isExposed())
                return;
            pressed = true;
            EXPECT_TRUE(app_test::xDisplay()->xdotool({"key", "--clearmodifiers", "Escape"}));
        });
        poll.start(200);
        open();
        ASSERT_TRUE(app_test::waitUntil(
            [&pressed] { return pressed && QApplication::activePopupWidget() == nullptr; }, 10s));
        app_test::waitUntil([] { return false; }, 300ms);
        app_test::drainEventQueue();
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    QWidget window;
    app::ContentView *view = nullptr;
    int quitRequests = 0;
};

TEST_F(PopupEscape, EscapeClosingAPickersListLeavesTheWindowAlone)
{
    model->setCategory("Connection/SSH/Auth");
    app_test::drainEventQueue();
    QComboBox *picker = view->panelArea()->widget()->findChild<QComboBox *>();
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    const kit::ConnectionProfile draft = model->draft();

    escapeFrom([picker] { picker->showPopup(); });
    EXPECT_EQ(quitRequests, 0) << "Cancel ran";
    EXPECT_EQ(model->draft(), draft);
    EXPECT_TRUE(window.isVisible());

    // The same key with nothing open is the window's Cancel.
    ASSERT_TRUE(app_test::xDisplay()->xdotool({"key", "--clearmodifiers", "Escape"}));
    EXPECT_TRUE(app_test::waitUntil([this] { return quitRequests == 1; }, 5s));
}

TEST_F(PopupEscape, EscapeClosingAPullDownMenuLeavesTheWindowAlone)
{
    kit::ConnectionProfile serial = model->draft();
    serial.kind = kit::ConnectionKind::serial;
    model->setDraft(serial);
    model->setCategory("Session");
    app_test::drainEventQueue();
    auto *devices = view->findChild<app::SerialDevicePicker *>();
    ASSERT_NE(devices, nullptr);
    ASSERT_TRUE(devices->isVisible());
    const kit::ConnectionProfile draft = model->draft();

    escapeFrom([devices] { devices->showMenu(); });
    EXPECT_EQ(quitRequests, 0) << "Cancel ran";
    EXPECT_EQ(model->draft(), draft);
}

TEST_F(PopupEscape, EscapeClosingAPickersListInASheetLeavesTheSheetOpen)
{
    auto *sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    auto *picker = new QComboBox(sheet);
    picker->addItems({"one", "two"});
    (new QVBoxLayout(sheet))->addWidget(picker);
    int rejected = 0;
    QObject::connect(sheet, &QDialog::rejected, [&rejected] { ++rejected; });
    sheet->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->activateWindow(); // the window manager's focus, not only Qt's
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    picker->setFocus();

    escapeFrom([picker] { picker->showPopup(); });
    EXPECT_EQ(rejected, 0);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(quitRequests, 0);

    ASSERT_TRUE(app_test::xDisplay()->xdotool({"key", "--clearmodifiers", "Escape"}));
    EXPECT_TRUE(app_test::waitUntil([&rejected] { return rejected == 1; }, 5s));
}

} // namespace
