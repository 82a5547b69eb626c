/*
 * Whether a title, picker, field or button shows its text whole: the check the X tests run over
 * every widget of a window laid out on a real server at the default font.
 */
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace app_test {

// A widget narrower or lower than its text needs is cut off: says which and by how much; nothing
// for a widget that fits or that the check leaves alone.
std::optional<std::string> cutOff(const QWidget *widget);

} // namespace app_test
