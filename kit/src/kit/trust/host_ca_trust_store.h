/*
 * HostCATrustStore: adds approved host certification authorities to the helpers' host CA folder
 * ("sshhostcas" in the helper storage folder, one record per authority). A record enters only
 * complete, from a private staging folder by an exclusive rename, so an existing authority is
 * never replaced; every folder it touches must be ours and writable by nobody else.
 */
#pragma once

#include "kit/trust/imported_host_ca.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct HostCATrustRow {
    ImportedHostCA authority;
    bool alreadyExists = false; // an entry of the authority's file name existed at review time
    const std::string &id() const { return authority.name; }
    friend bool operator==(const HostCATrustRow &, const HostCATrustRow &) = default;
};

class HostCATrustStore {
public:
    static constexpr std::string_view trustFolderName = "sshhostcas";
    static constexpr std::string_view stagingPrefix = ".kestrune-ca-";
    static constexpr std::string_view stagedRecordName = "record";

    explicit HostCATrustStore(std::filesystem::path directory) : directory_(std::move(directory)) {}
    const std::filesystem::path &directory() const { return directory_; }

    // The authority's file name: its name with every space written "%20".
    static std::string fileName(const ImportedHostCA &authority);

    // One row per authority, in order; creates nothing.
    std::vector<HostCATrustRow> review(const std::vector<ImportedHostCA> &authorities) const;
    // Adds the row's authority when approved, new and accepted by `validate` (the engine's
    // authority check). Errors are ProfileError, except that a storage folder that cannot be
    // created and a failed record write pass on their std::system_error.
    void apply(const HostCATrustRow &row, bool approved,
               const std::function<bool(const ImportedHostCA &)> &validate) const;

private:
    std::filesystem::path directory_;
};

} // namespace kit
