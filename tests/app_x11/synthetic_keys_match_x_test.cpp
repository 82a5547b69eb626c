/*
 * The synthetic key table against real X: each physical key xdotool presses on the test's own
 * Xvfb reaches a focused terminal canvas with the same facts (Qt key, modifiers, X keycode,
 * text) as the table's synthetic event for that key, so the synthetic road cannot drift from
 * real input. The keypad rows are pressed with NumLock on, the state the table describes.
 */
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/canvas/engine_grid_source.h"
#include "app/canvas/key_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/synthetic_input.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

namespace keyCode = app::verification::keyCode;
namespace modifier = app::verification::modifier;
using app::verification::KeyEvent;
using app::verification::keyEvent;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Every key press that reaches the canvas, as routing reads it; the presses of a chord's
// modifier keys, which X delivers first, are not kept.
class PressRecorder : public QObject {
public:
    std::vector<app::KeyPress> presses;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        if (!isModifierKey(press->key()))
            presses.push_back(app::KeyPress::from(*press));
        return false;
    }
};

std::string describe(const app::KeyPress &press)
{
    return "key " + std::to_string(press.key) + ", modifiers " + std::to_string(int(press.modifiers)) +
           ", X keycode " + std::to_string(press.nativeScanCode) + ", text \"" + press.text.toStdString() +
           "\"";
}

TEST(SyntheticKeysMatchX, EachTableKeyArrivesAsTheRealKeyDoes)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app::EngineGridSource source(80, 10);
    app::TerminalCanvas canvas(source);
    canvas.resize(canvas.geometry().contentSize({80, 10}, canvas.cellSize()).toSize());
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.activateWindow();
    canvas.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
    PressRecorder recorder;
    canvas.installEventFilter(&recorder);

    const struct {
        const char *xKey; // as xdotool names it
        KeyEvent event;
    } rows[] = {
        {"Return", keyEvent(keyCode::returnKey)},
        {"Escape", keyEvent(keyCode::escape)},
        {"Tab", keyEvent(keyCode::tab)},
        {"shift+Tab", keyEvent(keyCode::tab, modifier::shift)},
        {"BackSpace", keyEvent(keyCode::deleteKey)},
        {"ctrl+c", {QString(QChar(3)), "c", modifier::control, keyCode::c}},
        {"alt+v", {"v", "v", modifier::option, keyCode::v}},
        {"Up", keyEvent(keyCode::upArrow, modifier::numericPad | modifier::function)},
        {"Left", keyEvent(keyCode::leftArrow)},
        {"Home", keyEvent(keyCode::home)},
        {"Next", keyEvent(keyCode::pageDown)},
        {"Insert", keyEvent(keyCode::help)},
        {"Delete", keyEvent(keyCode::forwardDelete)},
        {"F1", keyEvent(122)},
        {"F12", keyEvent(111)},
        // Turns NumLock on: the table's Clear key.
        {"Num_Lock", keyEvent(keyCode::keypadClear)},
        {"KP_End", keyEvent(keyCode::keypad0 + 1, modifier::numericPad)},
        {"KP_Insert", keyEvent(keyCode::keypad0, modifier::numericPad)},
        {"KP_Up", keyEvent(keyCode::keypad8, modifier::numericPad)},
        {"KP_Delete", keyEvent(keyCode::keypadDecimal, modifier::numericPad)},
        {"KP_Enter", keyEvent(keyCode::keypadEnter, modifier::numericPad)},
        {"KP_Add", keyEvent(keyCode::keypadPlus, modifier::numericPad)},
        {"KP_Subtract", keyEvent(keyCode::keypadMinus, modifier::numericPad)},
        {"KP_Multiply", keyEvent(keyCode::keypadMultiply, modifier::numericPad)},
        {"KP_Divide", keyEvent(keyCode::keypadDivide, modifier::numericPad)},
        {"Num_Lock", keyEvent(keyCode::keypadClear)},
    };
    for (const auto &row : rows) {
        recorder.presses.clear();
        ASSERT_TRUE(app_test::xDisplay()->xdotool({"key", row.xKey})) << row.xKey;
        ASSERT_TRUE(app_test::waitUntil([&] { return !recorder.presses.empty(); }, 5s)) << row.xKey;
        const app::KeyPress real = recorder.presses.front();
        recorder.presses.clear();
        ASSERT_TRUE(app::verification::sendKeyDown(canvas, row.event)) << row.xKey;
        ASSERT_EQ(recorder.presses.size(), 1u) << row.xKey;
        const app::KeyPress synthetic = recorder.presses.front();
        EXPECT_EQ(describe(synthetic), describe(real)) << row.xKey;
    }
}

} // namespace
