/*
 * StoredDefaults: the settings of "Default Settings" in the helper storage (ZIVADURO's
 * sessions/Default%20Settings, read by the engine's storage code), which supply every value a
 * session leaves unset. Keys the file lacks take the engine's built-in defaults.
 */
#pragma once

#include "tidewell/internal/configuration.h"

#include <string>
#include <utility>
#include <vector>

struct Conf;

namespace helper {

class StoredDefaults {
public:
    StoredDefaults();
    ~StoredDefaults();
    StoredDefaults(const StoredDefaults &) = delete;
    StoredDefaults &operator=(const StoredDefaults &) = delete;

    bool flag(ConfKey key) const;
    int integer(ConfKey key) const;
    std::string text(ConfKey key) const; // text keys, UTF-8 or not
    // A preference-list key's identifiers in order, "WARN" included.
    std::vector<std::string> preferenceList(ConfKey key) const;
    // A map key's entries in key order.
    std::vector<std::pair<std::string, std::string>> map(ConfKey key) const;

private:
    Conf *conf_;
};

} // namespace helper
