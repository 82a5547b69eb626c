/*
 * The first half of the serial-binding suite (serial_binding_run.h): the export and the saved
 * session it starts from, the Devices menus and fields of a panel that is not yet shown, then the
 * panel as a sheet of the configuration window, its layout, its content in both appearances and
 * Cancel Import.
 */
#include "app/verification/serial/serial_binding_run.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/layout/window_capture.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/serial/binding_row_layout.h"
#include "app/verification/serial/serial_adapter_choice.h"

#include "kit/files/posix_file.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Bindings = SerialDeviceBindingPanel::Bindings;
using Devices = std::vector<std::string>;

constexpr auto sheetSettles = 200ms;
constexpr std::size_t cancelImportButton = 2;

constexpr char mappedDevice[] = "/dev/cu.disposable-mapped";
constexpr char secondDevice[] = "/dev/cu.disposable-second";
constexpr char spacedDevice[] = "/dev/cu.invalid path"; // the import refuses it, so no menu offers it
constexpr char existingHost[] = "example.org";

std::string mappedSerialExport()
{
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Windows%20serial"),
         {{"Protocol", std::string("serial")},
          {"SerialLine", std::string("COM42")},
          {"SerialSpeed", 0xe100u},
          {"SerialDataBits", 7u},
          {"SerialStopHalfbits", 4u},
          {"SerialParity", 2u},
          {"SerialFlowControl", 2u}}},
        {sessionSectionPath("Second%20serial"),
         {{"Protocol", std::string("serial")}, {"SerialLine", std::string("COM41")}}},
        {sessionSectionPath("Skip%20serial"),
         {{"Protocol", std::string("serial")}, {"SerialLine", std::string("COM43")}}},
        {sessionSectionPath("Network"),
         {{"Protocol", std::string("ssh")}, {"HostName", std::string(documentationHost)}}},
    };
    return registryExport(sections, {.finalLineFeed = false});
}

bool requestsCom42Com41Com43(const std::vector<kit::WindowsSerialDeviceRequest> &requests)
{
    std::vector<std::string> devices;
    for (const kit::WindowsSerialDeviceRequest &request : requests)
        devices.push_back(request.sourceDevice);
    return devices == std::vector<std::string>{"COM42", "COM41", "COM43"};
}

bool offersEmptyState(const QMenu *menu)
{
    const QAction *item = menuItemTitled(menu, "No serial adapters found");
    return item && !item->isEnabled();
}

// The panel before it is shown: no preselection, independent rows over a changing discovery,
// the empty state, a typed path and, unless `remaining`, a refused traversal.
void checkDevicesMenus(SerialDeviceBindingPanel &panel, Devices &discovered, SerialBindingRun &run,
                       bool remaining)
{
    const auto &pickers = panel.pickers();
    const auto &fields = panel.fields();
    discovered = {mappedDevice, spacedDevice};
    require(panel.mappings().empty(), "Picker preselected a mapping");
    chooseSerialAdapter(mappedDevice, *pickers[0]);
    require(!menuItemTitled(pickers[0]->menu(), spacedDevice),
            "Picker offered a path that import cannot accept");

    discovered = {secondDevice};
    chooseSerialAdapter(secondDevice, *pickers[1]);
    run.chosen = panel.mappings();
    require(run.chosen == Bindings{{"Windows serial", mappedDevice}, {"Second serial", secondDevice}} &&
                storeHolds(run.existing),
            "Picker changed another row or imported prematurely");

    require(pickers[1]->menu() != nullptr, "Missing serial adapter menu");
    discovered.clear();
    pickers[1]->rebuildMenu();
    require(offersEmptyState(pickers[1]->menu()) && panel.mappings() == run.chosen,
            "Unplug changed a mapping or omitted the empty state");

    fields[1]->setText(QStringLiteral("/dev/cu.manual"));
    const Bindings typed = panel.mappings();
    require(typed.contains("Second serial") && typed.at("Second serial") == "/dev/cu.manual",
            "Typed path was ignored");

    discovered = {mappedDevice, secondDevice};
    chooseSerialAdapter(secondDevice, *pickers[1]);
    printLine("PASS native menus map two COM sessions independently, rescan on open, preserve choices after "
              "removal and accept typed paths");
    if (remaining)
        return;

    fields[2]->setText(QStringLiteral("/dev/../tmp/disallowed"));
    bool refused = false;
    try {
        panel.mappings();
    } catch (const kit::ProfileError &) {
        refused = true;
    }
    require(refused && storeHolds(run.existing), "Panel allowed invalid device path or imported data");
    fields[2]->clear(); // "Skip serial" stays unmapped
}

void checkRowLayout(const SerialDeviceBindingPanel &panel)
{
    std::vector<BindingRowFrames> rows;
    for (std::size_t r = 0; r < std::min(panel.fields().size(), panel.pickers().size()); ++r)
        rows.push_back({frameIn(*panel.fields()[r], panel), frameIn(*panel.pickers()[r], panel)});
    require(bindingRowsFit(rows), "Native serial mapping fields or menus are clipped/misaligned/overlapping");
    printLine("PASS native binding fields and Devices menus align and retain usable field widths");
}

// The sheet's own content in both appearances, as plain images with no layout report.
Task<> renderContent(QPointer<SerialDeviceBindingPanel> panel, std::string directory)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        co_await sleepFor(sheetSettles);
        require(!panel.isNull(), "Native binding content could not render");
        const std::string path =
            directory + "/serial-binding-content-" + std::string(appearanceName(appearance)) + ".png";
        require(saveWindowImage(panel, QString::fromStdString(path)), "Native binding content PNG failed");
        printLine("APPKIT CONTENT RENDER " + path + "; system NSAlert capture remains a manual gate");
    }
}

Task<> showPanel(SerialBindingRun &run, QPointer<SerialDeviceBindingPanel> panel, bool remaining)
{
    kit::posix::createFolders(run.directory);
    require(run.model->configurationWindow() != nullptr && !panel.isNull(), "Missing binding panel parent");
    panel->begin();
    co_await sleepFor(sheetSettles);
    require(!panel.isNull(), "Missing binding panel parent");
    panel->adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!remaining)
        checkRowLayout(*panel);
    Task<> rendered = renderContent(panel, run.directory);
    co_await rendered;
    require(!panel.isNull(), "Closing binding panel modified data");
    pressSheetButton(*panel, cancelImportButton);
    require(!run.model->importPreview() && storeHolds(run.existing), "Closing binding panel modified data");
}

} // namespace

bool storeHolds(const std::vector<kit::ConnectionProfile> &profiles)
{
    return reloadStoredSessions().connections == profiles;
}

Task<SerialBindingRun> bindSerialDevices(AppModel &model, std::string directory, bool remaining)
{
    require(isPrivateDataFolder(model.dataFolder()), "Binding check requires private store");
    SerialBindingRun run{.model = &model,
                         .directory = std::move(directory),
                         .source = model.dataFolder() / "Mapped serial.reg",
                         .sourceBytes = mappedSerialExport(),
                         .existing = {},
                         .chosen = {}};
    writeRegistryExport(run.source, run.sourceBytes);
    run.existing = {seedSavedSession(model, "Existing", existingHost)};
    model.showConfiguration(false);
    auto requests =
        kit::WindowsSessionImport::serialDeviceRequests(run.sourceBytes, kit::WindowsSessionEncoding::utf8);
    require(requestsCom42Com41Com43(requests), "Missing native serial mapping requests");

    // The discovery the panel's pickers run each time a menu opens: whatever the run plugs in.
    auto discovered = std::make_shared<Devices>();
    QPointer<SerialDeviceBindingPanel> panel = new SerialDeviceBindingPanel(
        std::move(requests), [discovered] { return *discovered; }, model.configurationWindow());
    checkDevicesMenus(*panel, *discovered, run, remaining);
    Task<> shown = showPanel(run, panel, remaining);
    co_await shown;
    co_return run;
}

} // namespace app::verification
