/*
 * The live terminal size checks that the default self-test runs (liveSizeGroup in
 * core/suite_entries.h): a /bin/sh child that answers every typed tag with its PID and the
 * kernel's PTY size, resized by a drag and through Change Settings, Set Size, Cancel and Apply,
 * with the pieces its tests try alone.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

// The newest line of `text` that is exactly four words, the first of them `tag`: the tag, the
// child's PID, its rows and its columns. Absent when there is none (a typed tag's echo is one
// word).
std::optional<std::vector<std::string>> liveSizeReport(std::string_view text, std::string_view tag);

// Types columns × rows into a live size editor over the model's live-size binding that is never
// shown and gives it Return (Set Size). Throws ProfileError "Missing live-size draft" with no
// size to edit, "The live-size fields did not display the target grid", "Size field did not
// receive its native editor", and "Set Size did not accept the live-size fields" unless the
// pending live size is then the typed pair.
void editLiveSize(AppModel &model, int columns, int rows);

// The ten checks on the model, whose terminal windows are never shown; the fixture session is
// stopped on every way out. Throws the group's ProfileError sentences and passes a launch error
// or a size request's error that is no ProfileError on unchanged.
Task<> liveSizeChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
