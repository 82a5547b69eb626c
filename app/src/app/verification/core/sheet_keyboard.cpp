/*
 * A sheet's keyboard (sheet_keyboard.h).
 */
#include "app/verification/core/sheet_keyboard.h"

#include "app/tasks/bounded_wait.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/sheets/prompt_sheet.h"

#include <QApplication>
#include <QPushButton>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait focusWait{100, 20ms};
constexpr auto settle = 500ms;

} // namespace

bool sheetHasFocus(const QPointer<PromptSheet> &sheet)
{
    return sheet && QApplication::activeWindow() == sheet.data() &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

Task<bool> focusSheet(QPointer<PromptSheet> sheet)
{
    if (sheet)
        makeKeyAndFront(*sheet);
    Task<bool> waiting =
        waitBounded(focusWait, [sheet] { return sheet && QApplication::activeWindow() == sheet.data(); });
    co_await waiting;
    Task<> settling = pause(settle);
    co_await settling;
    co_return sheetHasFocus(sheet);
}

void pressSheetKey(const QPointer<PromptSheet> &sheet, int keyCode)
{
    if (sheet)
        sendKeyDown(*sheet, keyEvent(keyCode));
}

QPushButton *defaultSheetButton(const PromptSheet &sheet)
{
    for (QPushButton *button : sheet.findChildren<QPushButton *>())
        if (button->isDefault())
            return button;
    return nullptr;
}

} // namespace app::verification
