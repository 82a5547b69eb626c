/*
 * Comparing and merging an archive with the saved sessions (session_archive.h): single passes over
 * each list with a hashed set of matching keys or a hashed index from key to the position of the
 * first saved profile that has it.
 */
#include "kit/records/session_archive.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"

#include <optional>
#include <unordered_map>

namespace kit {

namespace {

// Where an archive profile's match sits in the growing result.
class MergeIndex {
public:
    explicit MergeIndex(const std::vector<ConnectionProfile> &existing)
    {
        keys_.reserve(existing.size());
        for (std::size_t i = 0; i < existing.size(); ++i) {
            if (!SessionArchive::isDefaultSettings(existing[i]))
                keys_.emplace(SessionArchive::matchingKey(existing[i]), i); // the first one stays
            else if (!defaultSettings_)
                defaultSettings_ = i;
        }
    }

    std::optional<std::size_t> match(const ConnectionProfile &profile) const
    {
        if (SessionArchive::isDefaultSettings(profile))
            return defaultSettings_;
        auto found = keys_.find(SessionArchive::matchingKey(profile));
        return found == keys_.end() ? std::nullopt : std::optional(found->second);
    }

    bool holds(const std::string &key) const { return keys_.contains(key); }

    void appended(const ConnectionProfile &profile, std::size_t position)
    {
        if (SessionArchive::isDefaultSettings(profile))
            defaultSettings_ = position;
        else
            keys_.insert_or_assign(SessionArchive::matchingKey(profile), position);
    }

private:
    std::optional<std::size_t> defaultSettings_;
    std::unordered_map<std::string, std::size_t> keys_;
};

// base (Imported), then base (Imported 2), (Imported 3) ... the first name no indexed profile has.
std::string importedName(const ConnectionProfile &profile, const MergeIndex &index)
{
    const std::string base = profile.displayName();
    std::string candidate = base + " (Imported)";
    for (int number = 2; index.holds(text::nfc(candidate)); ++number)
        candidate = base + " (Imported " + std::to_string(number) + ")";
    return candidate;
}

} // namespace

std::unordered_set<Uuid>
SessionArchive::matchingProfileIDs(const std::vector<ConnectionProfile> &existing) const
{
    std::unordered_set<std::string> keys;
    keys.reserve(existing.size());
    bool existingDefaults = false;
    for (const auto &profile : existing) {
        if (isDefaultSettings(profile))
            existingDefaults = true;
        else
            keys.insert(matchingKey(profile));
    }
    std::unordered_set<Uuid> ids;
    for (const auto &profile : profiles_)
        if (isDefaultSettings(profile) ? existingDefaults : keys.contains(matchingKey(profile)))
            ids.insert(profile.id);
    return ids;
}

std::size_t SessionArchive::matchingCount(const std::vector<ConnectionProfile> &existing) const
{
    return matchingProfileIDs(existing).size();
}

std::vector<ConnectionProfile> SessionArchive::merged(const std::vector<ConnectionProfile> &existing,
                                                      SessionImportPolicy policy) const
{
    // The result only grows, so it is refused before it passes the limit, never after.
    const auto overLimit = [] {
        return ProfileError("Import would exceed the 10,000-session limit. Export or remove sessions first.");
    };
    if (existing.size() > maximumProfiles)
        throw overLimit();
    MergeIndex index(existing);
    std::vector<ConnectionProfile> result = existing;
    for (const auto &profile : profiles_) {
        ConnectionProfile incoming = profile;
        if (auto position = index.match(profile)) {
            if (policy == SessionImportPolicy::keepExisting)
                continue;
            if (policy == SessionImportPolicy::replaceExisting) {
                incoming.id = result[*position].id;
                result[*position] = std::move(incoming);
                continue;
            }
            if (isDefaultSettings(profile))
                continue; // keep both: there is only one Default Settings entry
            incoming.name = importedName(profile, index);
        }
        if (!isDefaultSettings(incoming))
            incoming.id = Uuid::random();
        if (result.size() == maximumProfiles)
            throw overLimit();
        index.appended(incoming, result.size());
        result.push_back(std::move(incoming));
    }
    return result;
}

} // namespace kit
