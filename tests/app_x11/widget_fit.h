/*
 * Whether a widget shows its text whole at its laid-out size, for the X tests that lay windows
 * out at a real server's font: the first widget cut off, described for the failure message, and
 * every misfit under a window's content.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace app_test {

// A title, picker, field or button narrower or lower than its text needs is cut off; says which.
std::optional<std::string> cutOff(const QWidget *widget);
// The widget's class, a label's text, its place and size.
std::string describe(const QWidget *widget);

// Everything shown under `root` that does not fit, described: a text cut off, a wrapping label
// lower than its lines, a widget reaching outside its parent (a scroll area's viewport holds what
// it scrolls, so its child may).
std::vector<std::string> clippedUnder(const QWidget *root);

} // namespace app_test
