/*
 * Whether a widget shows its text whole at its laid-out size, for the X tests that lay windows
 * out at a real server's font: the first widget cut off, described for the failure message, and
 * every problem under a window's content.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace app_test {

// A title, picker, field or button narrower or lower than its text needs is cut off; says which.
std::optional<std::string> cutOff(const QWidget *widget);
// Everything shown under `root` fits: texts whole, wrapped lines all there, inside its parent.
// One line per problem.
std::vector<std::string> clippedUnder(const QWidget *root);

} // namespace app_test
