/*
 * The fixture step of every transfer scenario. APP_CONNECTION_FIXTURE_INFO names the connection
 * fixture file that the outside driver leaves in its private fixture folder ({port,
 * privateKeyPath, root}, or {port, root, password} for a password login); each scenario reads it
 * by its own rule: the prefix the path must begin with, the keys it requires, its path checks in
 * order and its two refusal sentences. Every path the step accepts (the file, the root, the key
 * and the data folder) must also spell itself plainly (private_path.h), so that no "." or ".."
 * carries a prefix somewhere else.
 */
#pragma once

#include <tidewell/agent_folder.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

inline constexpr char connectionFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";
inline constexpr std::size_t connectionFixtureLimit = 64 * 1024;
// The loosest prefix a rule may hold a fixture to: anywhere under the temporary root. The
// driver's own folders begin with kHostKeysFixturePrefix (fixture_constants.h).
inline constexpr char temporaryRootPrefix[] = TIDEWELL_TEMPORARY_ROOT "/";

// The keys a rule may require besides "port", which every rule requires. "password" is the
// account's password, which the driver draws afresh for each run: a scenario keeps none of its own.
enum class FixtureKey { privateKeyPath, root, password };

enum class FixturePathCheck {
    root, // "root" is the fixture folder's path exactly (a trailing slash makes it differ)
    key, // "privateKeyPath" begins with the fixture folder's path and "/"
    dataFolder, // the run's data folder begins with temporaryRootPrefix
};

struct FixtureRule {
    std::string_view prefix;
    std::vector<FixtureKey> keys;
    std::vector<FixturePathCheck> checks; // in the order they run
    bool requiresTestRun = false; // the model must be a verification run's
    // The variable is unset, its path does not begin with the prefix or is not plain, or the
    // run is not a verification run when the rule asks for one.
    std::string_view missing;
    // A path check failed.
    std::string_view notPrivate;
};

struct TransferFixture {
    // The fixture file's path without its last component.
    std::string folder;
    std::int64_t port = 0;
    // Empty unless the rule requires the key.
    std::string privateKeyPath;
    std::string root;
    // Empty unless the rule requires it. Never printed: only searched for as a leak.
    std::string password;
    std::filesystem::path dataFolder;

    // `name` inside the fixture folder, taken as it stands.
    std::filesystem::path path(std::string_view name) const;
};

// `variable` is the variable's value, none when unset. Throws kit::ProfileError with the rule's
// sentences; a file that cannot be read throws FixtureFileError and a missing key or a wrong
// type kit::DecodingError, unchanged.
TransferFixture readTransferFixture(const FixtureRule &rule, const std::optional<std::string> &variable,
                                    const std::filesystem::path &dataFolder, bool isTestRun);
// The same for the process environment and the model's data folder.
TransferFixture readTransferFixture(const FixtureRule &rule, const AppModel &model);

} // namespace verification
} // namespace app
