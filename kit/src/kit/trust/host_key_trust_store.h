/*
 * HostKeyTrustStore: adds approved imported host keys to the helpers' host-key trust file
 * ("sshhostkeys" in the helper storage folder) and takes such additions back. Every operation
 * holds the exclusive lock on "sshhostkeys.lock" that the helpers' key storing takes too, and a
 * write happens only when the file still equals the snapshot its review saw.
 */
#pragma once

#include "kit/trust/imported_host_key.h"
#include "kit/base/tabled_enum.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A trust file's exact bytes; nothing means there was no file.
using TrustFileContents = std::optional<std::string>;

struct HostKeyTrustReview {
    enum class Status { newKey, identical, conflict };

    struct Row {
        ImportedHostKey key;
        Status status;
        std::string id() const { return key.id(); }
        friend bool operator==(const Row &, const Row &) = default;
    };

    std::vector<Row> rows;
    TrustFileContents snapshot;

    // The keys of the newKey rows, in row order.
    std::vector<ImportedHostKey> additions() const;
};

template <>
struct EnumTable<HostKeyTrustReview::Status> {
    struct Row {
        HostKeyTrustReview::Status value;
        std::string_view raw;
    };
    static constexpr std::array rows{
        Row{HostKeyTrustReview::Status::newKey, "New key"},
        Row{HostKeyTrustReview::Status::identical, "Already trusted"},
        Row{HostKeyTrustReview::Status::conflict, "Existing key kept"},
    };
};

struct HostKeyTrustChange {
    TrustFileContents before;
    TrustFileContents after;
    friend bool operator==(const HostKeyTrustChange &, const HostKeyTrustChange &) = default;
};

class HostKeyTrustStore {
public:
    static constexpr std::size_t maximumFileBytes = 10'485'760;
    static constexpr std::string_view trustFileName = "sshhostkeys";
    static constexpr std::string_view lockFileName = "sshhostkeys.lock";
    static constexpr std::string_view stagingPrefix = ".sshhostkeys-import-";

    explicit HostKeyTrustStore(std::filesystem::path directory) : directory_(std::move(directory)) {}
    const std::filesystem::path &directory() const { return directory_; }

    // Classifies each key against the file, in the given order, and keeps the file's bytes.
    HostKeyTrustReview review(const std::vector<ImportedHostKey> &keys) const;
    // Appends the review's new keys when approved and the file is still the snapshot.
    HostKeyTrustChange apply(const HostKeyTrustReview &review, bool approved, bool approvedLegacyDSA) const;
    // Puts `change.before` back when the file is still `change.after`; returns the inverse.
    HostKeyTrustChange restore(const HostKeyTrustChange &change) const;

    // Every error is a ProfileError, except a storage folder that cannot be created, whose
    // std::system_error passes on.

private:
    std::filesystem::path directory_;
};

} // namespace kit
