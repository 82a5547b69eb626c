/*
 * The floating window level on a real X server under openbox: a terminal window made floating
 * carries _NET_WM_STATE_ABOVE, keeps its X window and frame, and stays above a normal window
 * activated after it in the manager's stacking list; made normal again it loses the state, still
 * the same window in the same place, and the next activation covers it.
 */
#include "framed_window.h"
#include "sleeping_terminal.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/window/terminal_host_window.h"
#include "app/window/window_level.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app::WindowLevel;

std::string hexId(WId id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

bool carriesAbove(WId id)
{
    const auto state = app_test::xDisplay()->xprop({"-id", hexId(id), "_NET_WM_STATE"});
    return state && state->find("_NET_WM_STATE_ABOVE") != std::string::npos;
}

// The manager's client windows, bottom to top.
std::vector<std::string> stacking()
{
    const auto list = app_test::xDisplay()->xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<std::string> ids;
    if (!list)
        return ids;
    const std::regex hex("0x[0-9a-f]+");
    for (auto it = std::sregex_iterator(list->begin(), list->end(), hex); it != std::sregex_iterator(); ++it)
        ids.push_back(it->str());
    return ids;
}

bool isAbove(WId upper, WId lower)
{
    const std::vector<std::string> order = stacking();
    const auto up = std::ranges::find(order, hexId(upper));
    const auto low = std::ranges::find(order, hexId(lower));
    return up != order.end() && low != order.end() && up > low;
}

bool activeIs(WId id)
{
    const auto active = app_test::xDisplay()->xprop({"-root", "_NET_ACTIVE_WINDOW"});
    return active && active->find(hexId(id)) != std::string::npos;
}

// The other window activated by the window manager, as a user's click does.
bool activated(const QWidget &window)
{
    return app_test::xDisplay()->xdotool({"windowactivate", "--sync", hexId(window.winId())}) &&
           app_test::waitUntil([&] { return activeIs(window.winId()); }, 5s);
}

TEST(WindowLevelX11, AFloatingTerminalStaysAboveAWindowActivatedAfterIt)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    const app_test::SleepingTerminal sleeping;
    app::TerminalHostWindow &terminal = sleeping.window();
    ASSERT_TRUE(app_test::shownAndSettled(terminal));
    QWidget other(nullptr, Qt::Window);
    other.setGeometry(terminal.geometry().translated(60, 60));
    ASSERT_TRUE(app_test::shownAndSettled(other));
    const WId id = terminal.winId();
    const QRect frame = terminal.windowHandle()->frameGeometry();
    ASSERT_FALSE(carriesAbove(id));

    ASSERT_TRUE(app::setWindowLevel(terminal, WindowLevel::floating));
    EXPECT_TRUE(app_test::waitUntil([&] { return carriesAbove(id); }, 5s)) << "no _NET_WM_STATE_ABOVE";
    ASSERT_TRUE(activated(other));
    EXPECT_TRUE(app_test::waitUntil([&] { return isAbove(id, other.winId()); }, 2s))
        << "the floating terminal went under the window activated after it";
    EXPECT_EQ(terminal.winId(), id);
    EXPECT_EQ(terminal.windowHandle()->frameGeometry(), frame);
    EXPECT_TRUE(terminal.isVisible());

    ASSERT_TRUE(app::setWindowLevel(terminal, WindowLevel::normal));
    EXPECT_TRUE(app_test::waitUntil([&] { return !carriesAbove(id); }, 5s)) << "_NET_WM_STATE_ABOVE kept";
    EXPECT_EQ(terminal.winId(), id);
    EXPECT_EQ(terminal.windowHandle()->frameGeometry(), frame);
    ASSERT_TRUE(activated(terminal));
    ASSERT_TRUE(activated(other));
    EXPECT_TRUE(app_test::waitUntil([&] { return isAbove(other.winId(), id); }, 2s))
        << "a normal terminal stayed above the window activated after it";
}

} // namespace
