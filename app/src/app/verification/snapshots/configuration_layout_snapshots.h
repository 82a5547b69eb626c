/*
 * The "configuration-layout" snapshot suite: every enabled category of the configuration window,
 * in the light and then the dark appearance, keeps the window frame and the category pane, the
 * options pane and the action bar exactly where the first category had them, and the content is
 * 556 x 568. The validation message and a serial draft are captured too: 29 images per
 * appearance. A condition that does not hold stops the run before any later capture.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <stdexcept>
#include <string>

namespace app {

class AppModel;

namespace verification {

// A condition of the walk that does not hold, in one sentence.
class LayoutViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A category's file stem: the path in lower case with "/" as "-" ("Connection/SSH/Host keys"
// gives "connection-ssh-host keys").
std::string categoryStem(const std::string &path);

// "Configuration content bounds: Optional((556.0, 568.0)); window: (x, y, w, h)", or "nil" in
// place of the Optional without a content size.
std::string contentBoundsLine(const std::optional<QSize> &content, const QRect &frame);

// The walk, its checks and its 58 captures into `directory` (made 0700 when missing); throws
// LayoutViolation. Every pause goes through `sleep` (default: sleepFor).
Task<> walkConfigurationLayout(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
