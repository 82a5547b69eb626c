/*
 * A wait on a session's own tick timer, for the tests that show something does not happen
 * however often the session ticks: the ticks themselves are the event that proves it had its
 * chances, where a fixed sleep only hopes so.
 */
#pragma once

#include "app/session/terminal_session.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>

namespace app_test {

// Runs the event loop until the session's tick timer has fired `count` more times.
inline bool waitForTicks(app::TerminalSession &session, int count)
{
    auto *timer = session.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_NE(timer, nullptr) << "the session ticks on a timer of its own";
    if (!timer)
        return false;
    int fired = 0;
    const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, [&fired] { ++fired; });
    const bool done = waitUntil([&] { return fired >= count; }, std::chrono::seconds(10));
    QObject::disconnect(counting);
    return done;
}

} // namespace app_test
