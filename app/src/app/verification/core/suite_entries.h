/*
 * The entry of every suite the two dispatch tables run (selftest_suites.h, snapshot_suites.h),
 * declared here so that the tables name them without including a family; each is defined in its
 * family's folder. A new suite declares its entry here, adds its row to its table and defines
 * the entry in its family.
 */
#pragma once

#include "app/tasks/task.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// Self-test suites: the model and the row's fixed argument.

// defaultselftest/default_selftest: runSelftest on the standard streams, then the end of the
// process.
Task<> selftest(AppModel &model, bool);
// defaultselftest/composition_rendering: the run, its lines, every terminal window's session
// stopped, the last line and the end of the process.
Task<> compositionRenderingSelftest(AppModel &model, bool);

// Snapshot suites: the model, the output folder and the row's fixed argument.

// snapshots/builtin_snapshots: the captures, the closing line and status 0.
Task<> updatesSnapshots(AppModel &model, const std::string &directory, bool);
Task<> hostKeyTrustResultLayoutSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/branding_snapshots: the captures, "SNAPSHOT done <directory>" and status 0; a
// capture that fails ends the run with status 1.
Task<> brandingSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/configuration_layout_snapshots: the walk, then "PASS configuration-layout: ...",
// "SNAPSHOT done <directory>" and status 0; a violation prints
// "FAIL configuration-layout: <sentence>" and ends with 1.
Task<> configurationLayoutSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/event_log_snapshots: the captures, "SNAPSHOT done <directory>" and status 0.
Task<> eventLogSnapshots(AppModel &model, const std::string &directory, bool);
// snapshots/settings_gallery: the captures, "SNAPSHOT done <directory>" and status 0.
Task<> settingsGallerySnapshots(AppModel &model, const std::string &directory, bool);
// windowsimport/rekey_review_snapshots, windowsimport/policy_review_snapshots: the read-only
// reviews, "PASS <sentence>; SNAPSHOT done <directory>" and status 0; a failure stops every
// terminal window's session, prints "FAIL <description>" and ends with 1.
Task<> windowsRekeyReviewSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsSSH2DESReviewSnapshots(AppModel &model, const std::string &directory, bool);
Task<> windowsPreferKnownReviewSnapshots(AppModel &model, const std::string &directory, bool);
// transfers/transfer_snapshots: the key's checks ("transfers" the plain transfer checks;
// "transfers-auth" ends with "FAIL not implemented: transfers-auth"), the four File Transfer
// captures, "SNAPSHOT done <directory>" and status 0; a failure stops every terminal window's
// session, prints "FAIL <description>" and ends with 1.
Task<> transferSnapshots(AppModel &model, const std::string &directory, bool);

} // namespace verification
} // namespace app
