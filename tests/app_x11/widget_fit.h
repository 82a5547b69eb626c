/*
 * Whether a widget shows its text whole at its laid-out size, for the X tests that lay windows
 * out at a real server's font: the first widget cut off, described for the failure message.
 */
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace app_test {

// A title, picker, field or button narrower or lower than its text needs is cut off; says which.
std::optional<std::string> cutOff(const QWidget *widget);

} // namespace app_test
