/*
 * The configuration state (configuration_state.h): start-up in its fixed order, the Default
 * Settings profile, the published setters, the serial devices and the two preference setters,
 * which write the user defaults (user_preferences.h) outside verification runs.
 */
#include "app/model/configuration_state.h"

#include "app/model/user_preferences.h"
#include "app/ui/published.h"

#include "kit/base/profile_error.h"
#include "kit/files/serial_devices.h"
#include "kit/records/loaded_profiles.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::int64_t freshProfileBaud = 9600;

// The draft before anything is loaded, and Default Settings while none is saved.
kit::ConnectionProfile freshProfile()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", freshProfileBaud);
}

constexpr char unreadableStorePrefix[] = "Unable to read saved connections. Your file has been preserved. ";

// The first session left out by name, and how many more were.
std::string refusedSessionsError(const std::vector<std::string> &refusals)
{
    std::string error = unreadableStorePrefix + refusals.front();
    if (refusals.size() > 1)
        error += " " + std::to_string(refusals.size() - 1) +
                 (refusals.size() == 2 ? " more saved session was" : " more saved sessions were") +
                 " not loaded.";
    return error;
}

} // namespace

ConfigurationState::ConfigurationState(std::function<std::vector<std::string>()> discoverSerialDevices,
                                       QObject *parent)
    : QObject(parent), draft_(freshProfile()),
      fontSize_(preferences::startingFontSize(preferences::storedValue(preferences::fontSizeKey))),
      optionAsMeta_(
          preferences::startingOptionAsMeta(preferences::storedValue(preferences::optionAsMetaKey))),
      locations_(StorageLocations::fromEnvironment()), store_(locations_.connectionsFile),
      discoverSerialDevices_(discoverSerialDevices ? std::move(discoverSerialDevices)
                                                   : &kit::SerialDeviceDiscovery::scan)
{
    if (isTest()) {
        // A verification run starts from the standard preferences and never stores them.
        setFontSize(preferences::standardFontSize);
        setOptionAsMeta(true);
    }
    loadSavedSessions();
}

void ConfigurationState::loadSavedSessions()
{
    if (locations_.problem) {
        publish(*this, storageError_, std::optional<std::string>(unreadableStorePrefix + *locations_.problem),
                &ConfigurationState::storageErrorChanged);
        return;
    }
    try {
        auto loaded = kit::loadProfiles(store_);
        publish(*this, connections_, std::move(loaded.profiles), &ConfigurationState::connectionsChanged);
        setDraft(defaultSettings());
        // The others are usable; the file keeps the refused ones until the next save.
        if (!loaded.refusals.empty())
            setConnectionError(refusedSessionsError(loaded.refusals));
    } catch (const std::exception &error) {
        publish(*this, storageError_,
                std::optional<std::string>(unreadableStorePrefix + errorDescription(error)),
                &ConfigurationState::storageErrorChanged);
    }
}

std::string ConfigurationState::errorDescription(const std::exception &error)
{
    if (const auto *profileError = dynamic_cast<const kit::ProfileError *>(&error))
        return profileError->errorDescription();
    return error.what();
}

kit::ConnectionProfile ConfigurationState::defaultSettings() const
{
    auto saved = std::ranges::find(connections_, defaultSettingsID, &kit::ConnectionProfile::id);
    kit::ConnectionProfile profile = saved != connections_.end() ? *saved : freshProfile();
    profile.id = kit::Uuid::random();
    profile.name.clear();
    return profile;
}

void ConfigurationState::setSelection(std::optional<kit::Uuid> selection)
{
    publish(*this, selection_, std::move(selection), &ConfigurationState::selectionChanged);
}

void ConfigurationState::setDraft(kit::ConnectionProfile draft)
{
    publish(*this, draft_, std::move(draft), &ConfigurationState::draftChanged);
}

void ConfigurationState::updateDraft(const std::function<void(kit::ConnectionProfile &)> &change)
{
    kit::ConnectionProfile changed = draft_;
    change(changed);
    setDraft(std::move(changed));
}

void ConfigurationState::setSavedName(std::string name)
{
    publish(*this, savedName_, std::move(name), &ConfigurationState::savedNameChanged);
}

void ConfigurationState::setCategory(std::string category)
{
    publish(*this, category_, std::move(category), &ConfigurationState::categoryChanged);
}

void ConfigurationState::requestConfigurationFocus()
{
    publish(*this, configurationFocusRequest_, configurationFocusRequest_ + 1,
            &ConfigurationState::configurationFocusRequestChanged);
}

void ConfigurationState::setStorageError(std::optional<std::string> error)
{
    publish(*this, storageError_, std::move(error), &ConfigurationState::storageErrorChanged);
}

void ConfigurationState::setConnectionError(std::optional<std::string> error)
{
    publish(*this, connectionError_, std::move(error), &ConfigurationState::connectionErrorChanged);
}

void ConfigurationState::setHostKeyImportNotice(std::optional<std::string> notice)
{
    publish(*this, hostKeyImportNotice_, std::move(notice), &ConfigurationState::hostKeyImportNoticeChanged);
}

void ConfigurationState::setHostKeyImportApproved(bool approved)
{
    publish(*this, hostKeyImportApproved_, approved, &ConfigurationState::hostKeyImportApprovedChanged);
}

void ConfigurationState::setHostKeyImportLegacyDSAApproved(bool approved)
{
    publish(*this, hostKeyImportLegacyDSAApproved_, approved,
            &ConfigurationState::hostKeyImportLegacyDSAApprovedChanged);
}

void ConfigurationState::setHostKeyImportError(std::optional<std::string> error)
{
    publish(*this, hostKeyImportError_, std::move(error), &ConfigurationState::hostKeyImportErrorChanged);
}

void ConfigurationState::setFontSize(double size)
{
    publish(*this, fontSize_, size, &ConfigurationState::fontSizeChanged);
    if (!isTest())
        preferences::store(preferences::fontSizeKey, fontSize_);
}

void ConfigurationState::setOptionAsMeta(bool on)
{
    publish(*this, optionAsMeta_, on, &ConfigurationState::optionAsMetaChanged);
    if (!isTest())
        preferences::store(preferences::optionAsMetaKey, optionAsMeta_);
}

void ConfigurationState::setReconfiguring(bool reconfiguring)
{
    publish(*this, isReconfiguring_, reconfiguring, &ConfigurationState::isReconfiguringChanged);
}

void ConfigurationState::setPendingLiveDimensions(std::optional<kit::TerminalDimensions> dimensions)
{
    publish(*this, liveDimensions_, std::move(dimensions), &ConfigurationState::liveDimensionsChanged);
}

void ConfigurationState::announceLiveGridChange()
{
    emit objectWillChange();
    emit liveDimensionsChanged();
}

std::vector<std::string> ConfigurationState::refreshSerialDevices()
{
    std::vector<std::string> devices = discoverSerialDevices_();
    if (devices != serialDevices_)
        publish(*this, serialDevices_, devices, &ConfigurationState::serialDevicesChanged);
    return devices;
}

void ConfigurationState::chooseSerialDevice(const std::string &path)
{
    if (draft_.kind != kit::ConnectionKind::serial ||
        std::ranges::find(serialDevices_, path) == serialDevices_.end())
        return;
    updateDraft([&](kit::ConnectionProfile &draft) { draft.host = path; });
}

} // namespace app
