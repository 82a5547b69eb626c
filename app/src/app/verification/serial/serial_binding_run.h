/*
 * The "serial-binding" suite in its two halves. The first binds the serial sessions of a
 * written Windows export to devices in the real binding panel (menus, typed paths, a refused
 * traversal, the layout and two content renders) and closes it as Cancel Import; the second
 * previews the import with the chosen bindings, captures the review, and checks Cancel, the
 * import, reload, archive, Undo and Redo. No device is opened and no session launched.
 */
#pragma once

#include "app/import/serial_device_binding_panel.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

class AppModel;

namespace verification {

// What the panel phases hand on to the mapped import.
struct SerialBindingRun {
    AppModel *model = nullptr;
    std::string directory; // the snapshot folder
    std::filesystem::path source; // "Mapped serial.reg" in the data folder
    std::string sourceBytes;
    std::vector<kit::ConnectionProfile> existing; // the saved sessions before the import
    SerialDeviceBindingPanel::Bindings chosen; // the bindings of the two menu choices
};

// Whether a second model loads exactly `profiles` from the sessions file.
bool storeHolds(const std::vector<kit::ConnectionProfile> &profiles);

// The set-up and both panel phases; `remaining` leaves out the traversal and layout checks.
// Every failure throws with its sentence.
Task<SerialBindingRun> bindSerialDevices(AppModel &model, std::string directory, bool remaining);

// The mapped review and import, then the PASS and MANUAL lines and every session disconnected.
Task<> importMappedSerial(SerialBindingRun run);

} // namespace verification
} // namespace app
