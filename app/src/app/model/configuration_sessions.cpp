/*
 * The configuration state's saved sessions (configuration_state.h): selection, the sorted list, Load, Save, Delete with
 * its undo (undo_registry.h) and the replacement of the whole list. The file is written first
 * through the ProfileStore; the published list changes only after a successful write.
 */
#include "app/model/configuration_state.h"
#include "app/ui/published.h"

#include "app/model/undo_registry.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <QPointer>

#include <algorithm>

namespace app {

namespace {

constexpr char deleteActionName[] = "Delete Connection";

bool isDefaultSettings(const kit::ConnectionProfile &profile)
{
    return profile.id == ConfigurationState::defaultSettingsID;
}

} // namespace

std::optional<kit::ConnectionProfile> ConfigurationState::selected() const
{
    if (!selection_)
        return std::nullopt;
    auto found = std::ranges::find(connections_, *selection_, &kit::ConnectionProfile::id);
    if (found == connections_.end())
        return std::nullopt;
    return *found;
}

std::vector<kit::ConnectionProfile> ConfigurationState::namedConnections() const
{
    std::vector<kit::ConnectionProfile> named;
    std::ranges::copy_if(connections_, std::back_inserter(named),
                         [](const auto &profile) { return !isDefaultSettings(profile); });
    std::ranges::stable_sort(named, [](const auto &a, const auto &b) {
        return kit::text::compareForDisplay(a.displayName(), b.displayName()) < 0;
    });
    return named;
}

void ConfigurationState::loadSelected()
{
    if (selection_ == defaultSettingsID) {
        setDraft(defaultSettings());
        setSavedName(defaultSettingsName);
    } else if (auto profile = selected()) {
        std::string name = profile->displayName();
        setDraft(std::move(*profile));
        setSavedName(std::move(name));
    }
    setConnectionError(std::nullopt);
}

void ConfigurationState::selectSavedName(const std::optional<kit::Uuid> &selection)
{
    if (selection == defaultSettingsID)
        setSavedName(defaultSettingsName);
    else if (auto profile = selected())
        setSavedName(profile->displayName());
}

void ConfigurationState::saveDraft()
{
    const std::string name(kit::text::trimWhitespaceAndNewlines(savedName_));
    if (name.empty()) {
        setConnectionError("Enter a name in Saved Sessions before saving.");
        return;
    }
    kit::ConnectionProfile profile = draft_;
    profile.name = name;
    if (name == defaultSettingsName) {
        profile.id = defaultSettingsID;
    } else {
        // The stored name exactly: saving under a session's name overwrites that session.
        auto same = std::ranges::find(connections_, name, &kit::ConnectionProfile::name);
        profile.id = same != connections_.end() ? same->id : kit::Uuid::random();
    }
    try {
        save(profile);
    } catch (const std::exception &error) {
        setConnectionError(errorDescription(error));
        return;
    }
    setDraft(std::move(profile));
    setConnectionError(std::nullopt);
}

kit::ConnectionProfile ConfigurationState::validatedForSaving(const kit::ConnectionProfile &profile)
{
    return profile.validated(isDefaultSettings(profile));
}

void ConfigurationState::setConnections(std::vector<kit::ConnectionProfile> profiles)
{
    publish(*this, connections_, std::move(profiles), &ConfigurationState::connectionsChanged);
}

void ConfigurationState::writeConnections(std::vector<kit::ConnectionProfile> profiles)
{
    store_.save(profiles);
    setConnections(std::move(profiles));
}

void ConfigurationState::save(const kit::ConnectionProfile &profile)
{
    if (storageError_) {
        throw kit::ProfileError("Resolve the connection-file error before saving. Your existing "
                                "file has been preserved.");
    }
    kit::ConnectionProfile valid = validatedForSaving(profile);
    std::vector<kit::ConnectionProfile> profiles = connections_;
    auto same = std::ranges::find(profiles, valid.id, &kit::ConnectionProfile::id);
    if (same != profiles.end())
        *same = valid;
    else
        profiles.push_back(valid);
    writeConnections(std::move(profiles));
    setSelection(valid.id);
}

void ConfigurationState::deleteSelected(UndoRegistry *undo)
{
    auto profile = selected();
    if (!profile || isDefaultSettings(*profile))
        return;
    remove(*profile, undo);
    setSavedName("");
}

void ConfigurationState::remove(const kit::ConnectionProfile &profile, UndoRegistry *undo)
{
    if (storageError_)
        return;
    std::vector<kit::ConnectionProfile> profiles;
    std::ranges::copy_if(connections_, std::back_inserter(profiles),
                         [&](const auto &p) { return p.id != profile.id; });
    try {
        writeConnections(std::move(profiles));
    } catch (const std::exception &error) {
        setConnectionError(errorDescription(error));
        return;
    }
    if (selection_ == profile.id)
        setSelection(std::nullopt);
    if (!undo)
        return;
    // Undo saves the profile again: validated, appended at the end, selected. It registers no
    // redo.
    undo->registerUndo(deleteActionName, [state = QPointer<ConfigurationState>(this), profile] {
        if (!state)
            return;
        try {
            state->save(profile);
        } catch (const std::exception &error) {
            state->setConnectionError(errorDescription(error));
        }
    });
}

void ConfigurationState::persistConnections(const std::vector<kit::ConnectionProfile> &profiles)
{
    if (storageError_) {
        throw kit::ProfileError("Resolve the saved-session file error before importing. Your "
                                "existing file has been preserved.");
    }
    for (const auto &profile : profiles)
        validatedForSaving(profile); // the check only: the list is written as given
    writeConnections(profiles);
    if (selection_ && std::ranges::none_of(profiles, [&](const auto &p) { return p.id == *selection_; }))
        setSelection(std::nullopt);
}

} // namespace app
