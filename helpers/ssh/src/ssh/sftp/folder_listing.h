/*
 * A remote folder listed completely: OPENDIR, READDIR until the server says end of file, then
 * CLOSE, on an SftpClient, with the running count of entries as progress; bounded by entries and
 * by bytes, so a server cannot grow one without end. The names come back as the server sent them
 * ("." and ".." included, none longer than maxName): data, not paths, until the caller has
 * checked each one. The bound on entries counts the folder's own, never "." or "..", which only
 * the bound on bytes holds. A listing can be stopped at its next batch of names.
 */
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "ssh/sftp/sftp_client.h"

namespace ssh::sftp {

// A listing of more entries than this, "." and ".." aside, is cut short with a failure, so a
// server cannot grow it without end.
inline constexpr size_t maxListing = 1u << 20;
// The message of the failure a listing longer than its bound ends with.
inline constexpr std::string_view listingTooLong = "too many entries in the folder";
// The most a listing may hold, counting its names, long names and entries; past it the
// listing fails with listingTooLarge.
inline constexpr size_t maxListingBytes = 64u << 20;
inline constexpr std::string_view listingTooLarge = "the listing holds more than 64 MiB";

using ListingProgress = std::function<void(size_t entries)>;
using ListingDone = std::function<void(const Status &, std::vector<NameEntry> &entries)>;
// Asked before each READDIR: true stops the listing, which closes its handle and fails.
using ListingCancelled = std::function<bool()>;

// Returns false, calling nothing, when the OPENDIR cannot be sent.
bool listFolder(SftpClient &client, std::string_view path, ListingProgress progress, ListingDone done,
                size_t max_entries = maxListing, ListingCancelled cancelled = {});

} // namespace ssh::sftp
