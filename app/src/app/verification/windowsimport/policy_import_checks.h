/*
 * The import checks of the Windows single-DES and prefer-known-host-keys policies, which the
 * host-key family's Windows variants run (suite_entries.h names the two entries): one mixed
 * export per policy that varies the value, its type, the algorithm order, the pins and the
 * protocol; its review with the counts, notices and two captures; Cancel; and, unless only the
 * layout is wanted, the import with Replace Existing, the Default Settings, a dormant raw
 * session, the archive, reload, Undo, Redo, the source, the replaced identity and an export
 * whose only session is invalid. One routine serves both as rows of one table.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/registry_export.h"

#include "kit/records/connection_options.h"
#include "kit/records/connection_profile.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace app {

class AppModel;

namespace verification {

enum class SectionPins {
    none,
    ofTemplate, // the template's pins, one per line, joined with ","
    unmatched, // a well-formed fingerprint no fixture key has
    notFingerprints, // the leak marker "PRIVATE_PIN_VALUE"
};

// One session of the export: the policy value (a dword, or a string where the dword belongs),
// the protocol, the pins and the algorithm order's data (none: the backend's order).
struct PolicySection {
    std::string_view name; // as written, escapes included
    std::optional<std::variant<std::string_view, std::uint32_t>> policy;
    bool raw = false;
    SectionPins pins = SectionPins::none;
    std::optional<std::string_view> order;
};

struct PolicyImport {
    std::string_view valueName; // "SSH2DES", "PreferKnownHostKeys"
    std::string_view orderName; // the string value that holds the section's order
    std::string_view exportName; // in the data folder
    std::string_view captureStem; // "<stem>-<appearance>.png"
    std::string_view sentencePrefix; // of every failure sentence
    std::string_view passName; // in the PASS line
    std::span<const PolicySection> sections; // in export order; the last two are skipped
    std::optional<bool> kit::ConnectionOptions::*option;
    std::optional<bool> kit::TransportOverrides::*override;
    // The invalid-only export must also leave no trust file; off where the caller has seeded one.
    bool trustFileAbsent = true;
};

extern const PolicyImport ssh2DESImport;
extern const PolicyImport preferKnownImport;

// The section as the template fills it: string values in name order, the dwords, then the
// policy line.
RegistrySection policySection(const PolicyImport &policy, const PolicySection &section,
                              const kit::ConnectionProfile &templateProfile);

// The whole check; the imported profiles (or, layout only, the reviewed ones) by name. Throws
// a ProfileError with one of the policy's sentences, or the error of what it calls.
Task<std::map<std::string, kit::ConnectionProfile>> checkPolicyImport(AppModel &model,
                                                                      const PolicyImport &policy,
                                                                      kit::ConnectionProfile templateProfile,
                                                                      std::string directory, bool layoutOnly);

} // namespace verification
} // namespace app
