/*
 * The move onto a 2x display (two_x_placement.h).
 */
#include "app/verification/windowbehaviour/two_x_placement.h"

#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait placementWait{100, 20ms};
constexpr QPoint paddingInset(40, 40);

} // namespace

bool onScreenAtTwoX(const QWidget &window, const QScreen &screen)
{
    const QScreen *current = window.screen();
    return current && current->geometry() == screen.geometry() && window.devicePixelRatio() == 2;
}

QScreen *chosenTwoXScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    std::vector<QScreen *> twoX;
    std::ranges::copy_if(screens, std::back_inserter(twoX),
                         [](const QScreen *screen) { return screen->devicePixelRatio() == 2; });
    const auto builtIn = std::ranges::find_if(
        twoX, [](const QScreen *screen) { return screen->name().contains(QStringLiteral("Built-in")); });
    if (builtIn != twoX.end())
        return *builtIn;
    return twoX.empty() ? nullptr : twoX.front();
}

Task<bool> moveOntoTwoXScreen(QWidget &window, QScreen &screen, QPoint inset)
{
    window.move(screen.availableGeometry().topLeft() + inset);
    const QPointer<QWidget> moved = &window;
    const QPointer<QScreen> target = &screen;
    Task<bool> placed = waitBounded(
        placementWait, [moved, target] { return moved && target && onScreenAtTwoX(*moved, *target); });
    co_return co_await placed;
}

Task<> placeOnRetina(QWidget *window)
{
    QScreen *screen = chosenTwoXScreen();
    require(window && screen, "Canvas border verification requires an attached 2x display");
    Task<bool> placed = moveOntoTwoXScreen(*window, *screen, paddingInset);
    require(co_await placed, "Canvas border fixture did not reach the 2x display");
}

} // namespace app::verification
