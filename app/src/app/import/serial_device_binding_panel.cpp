/*
 * SerialDeviceBindingPanel (serial_device_binding_panel.h): the rows, the pickers over the checked
 * discovery, and the three answers.
 */
#include "app/import/serial_device_binding_panel.h"

#include "app/import/import_panel_rows.h"

#include "kit/base/profile_error.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace app {

namespace {

constexpr int rowWidth = 520;
constexpr char informative[] = "Choose a Linux adapter from Devices or enter a /dev/ path for each "
                               "session. Blank paths skip that session. Review the "
                               "settings before importing.";
constexpr char nothingImported[] = " No data has been imported.";

std::vector<std::string> checkedDevices(const SerialDevicePicker::Discover &discover)
{
    std::vector<std::string> offered;
    for (std::string &path : discover()) {
        try {
            kit::WindowsSessionImport::validateSerialDevice(path);
            offered.push_back(std::move(path));
        } catch (const kit::ProfileError &) {
            // a path the import would refuse is not offered
        }
    }
    return offered;
}

} // namespace

SerialDeviceBindingPanel::SerialDeviceBindingPanel(std::vector<kit::WindowsSerialDeviceRequest> requests,
                                                   SerialDevicePicker::Discover discoverDevices,
                                                   QWidget *window)
    : PromptSheet(window, SheetStyle::informational, "Bind Windows serial devices", informative),
      requests_(std::move(requests))
{
    std::vector<QWidget *> rows;
    for (const kit::WindowsSerialDeviceRequest &request : requests_) {
        auto *field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("/dev/ttyUSB\u2026 (blank skips this session)"));
        field->setAccessibleName(QString::fromStdString("Linux serial device for " + request.sessionName));
        auto *picker = new SerialDevicePicker([discoverDevices] { return checkedDevices(discoverDevices); },
                                              [field] { return field->text().toStdString(); },
                                              [this, field](const std::string &path) {
                                                  if (QWidget *focused = focusWidget())
                                                      focused->clearFocus();
                                                  field->setText(QString::fromStdString(path));
                                              });
        picker->setAccessibleName(QString::fromStdString("Choose Linux adapter for " + request.sourceDevice +
                                                         ", " + request.sessionName));
        rows.push_back(importPanelRow(request.sessionName, "Windows device: " + request.sourceDevice,
                                      request.sourceDevice, field, picker, rowWidth));
        fields_.push_back(field);
        pickers_.push_back(picker);
    }
    setAccessory(importPanelRows(rows, rowWidth));
    setDefaultButton(addButton("Review Mapped Sessions", reviewMapped));
    addButton("Skip Serial Sessions", skipSerial);
    addButton("Cancel Import", cancelImport);
    if (!fields_.empty())
        fields_.front()->setFocus();
}

SerialDeviceBindingPanel::~SerialDeviceBindingPanel() { answer(std::nullopt); }

SerialDeviceBindingPanel::Bindings SerialDeviceBindingPanel::mappings() const
{
    Bindings bindings;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        const std::string path = fields_[i]->text().toStdString();
        if (path.empty())
            continue;
        kit::WindowsSessionImport::validateSerialDevice(path);
        bindings[requests_[i].sessionName] = path;
    }
    return bindings;
}

void SerialDeviceBindingPanel::done(int response)
{
    if (response == reviewMapped) {
        try {
            answer(mappings());
        } catch (const kit::ProfileError &error) {
            informativeLabel()->setText(QString::fromStdString(error.message() + nothingImported));
            informativeLabel()->setVisible(true);
            return;
        }
    } else {
        answer(response == skipSerial ? std::optional<Bindings>(Bindings{}) : std::nullopt);
    }
    PromptSheet::done(response);
}

void SerialDeviceBindingPanel::answer(std::optional<Bindings> bindings)
{
    if (answered_)
        return;
    answered_ = true;
    emit answered(std::move(bindings));
}

} // namespace app
