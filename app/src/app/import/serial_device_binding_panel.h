/*
 * SerialDeviceBindingPanel: before a Windows export with serial sessions is imported, each serial
 * session is bound to a device of this computer or left blank (the import then skips it). One row
 * per session with the Windows device reference, a path field and a device picker. A window-modal
 * alert opened with begin(); it answers once through answered(): the bindings, an empty map for
 * "Skip Serial Sessions", or nothing for "Cancel Import", Escape or a panel that goes away. A path
 * that fails the device check keeps it open with the check's sentence.
 */
#pragma once

#include "app/settings/serial_device_picker.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/windows/windows_session_import.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace app {

class SerialDeviceBindingPanel : public PromptSheet {
    Q_OBJECT

public:
    using Bindings = std::map<std::string, std::string>;
    enum Response { cancelImport = QDialog::Rejected, reviewMapped = 1, skipSerial = 2 };

    // `discoverDevices` lists the device paths of this computer each time a picker opens; only
    // those that pass the device check are offered.
    SerialDeviceBindingPanel(std::vector<kit::WindowsSerialDeviceRequest> requests,
                             SerialDevicePicker::Discover discoverDevices, QWidget *window);
    ~SerialDeviceBindingPanel() override;

    // Session name to path as typed, blank fields left out; throws the device check's
    // ProfileError for the first other path that fails it.
    Bindings mappings() const;

    const std::vector<kit::WindowsSerialDeviceRequest> &requests() const { return requests_; }
    const std::vector<QLineEdit *> &fields() const { return fields_; }
    const std::vector<SerialDevicePicker *> &pickers() const { return pickers_; }

signals:
    void answered(std::optional<app::SerialDeviceBindingPanel::Bindings> bindings);

protected:
    void done(int response) override;

private:
    void answer(std::optional<Bindings> bindings);

    std::vector<kit::WindowsSerialDeviceRequest> requests_;
    std::vector<QLineEdit *> fields_;
    std::vector<SerialDevicePicker *> pickers_;
    bool answered_ = false;
};

} // namespace app
