/*
 * The "ssh-rekey" suite in its two phases. The first types into the Kex page's two limit fields
 * as a person does: an invalid data limit refused on Return with the window kept, each field
 * cleared back to inheritance and a typed zero. The second carries the limits through every
 * store, opens real sessions whose data limit starts an exchange, restarts with the captured
 * limits, shows that an explicit zero starts none, and captures the page for four variants.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <string>

class QWidget;

namespace app {

class AppModel;

namespace verification {

struct SshRekeyRun {
    AppModel *model = nullptr;
    std::string directory; // the snapshot folder
    // The pinned command profile; the second phase saves it with its own limits.
    kit::ConnectionProfile profile;
    // The configuration window as first read, held for every later step.
    QPointer<QWidget> configuration;
};

// The pinned command profile from the fixture APP_CONNECTION_FIXTURE_INFO names, with the limits
// "60" and "1G"; "Missing private rekey fixture" or "Invalid rekey fixture" when it is refused.
kit::ConnectionProfile rekeyProfileFromFixture();

// The snapshot folder, the field typing and its checks, the two invalid-Return captures and
// the first PASS line. Every failure throws with its sentence.
Task<> limitFieldsPhase(SshRekeyRun &run);

// Save, Load, reload, archive and Default Settings; the live sessions, Restart and the explicit
// zero; the second PASS line, the gallery, the trust check and every session disconnected.
Task<> liveRekeyPhase(SshRekeyRun &run);

} // namespace verification
} // namespace app
