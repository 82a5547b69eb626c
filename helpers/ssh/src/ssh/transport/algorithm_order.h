/*
 * Algorithm orders as the caller gives them: SSH names in preference order with the position of
 * the caller's "WARN" marker, built from the saved session's group identifiers ("aes", "ed25519",
 * "ecdh", "dh-group14-sha1", ...). Identifiers this build cannot serve (the post-quantum hybrids)
 * are skipped and reported so the caller's event log can say so.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ssh {

struct AlgorithmOrder {
    std::vector<std::string> names;
    size_t warnFrom = SIZE_MAX; // names at this index and after lie below the marker

    bool belowWarn(size_t index) const { return index >= warnFrom; }
};

enum class AlgorithmFamily : uint8_t { cipher, hostKey, kex };

struct OrderOptions {
    bool singleDes = false; // offer des-cbc for "des" (off: the identifier maps to nothing)
    bool certificates = false; // put each host-key algorithm's certificate form before it
};

struct BuiltOrder {
    AlgorithmOrder order;
    std::vector<std::string> unavailable; // identifiers skipped because this build lacks them
};

BuiltOrder buildOrder(AlgorithmFamily family, const std::vector<std::string> &identifiers,
                      OrderOptions options = {});

// Drops names the library cannot run (unknown, or missing from libcrypto), keeping the marker.
AlgorithmOrder usableOrder(AlgorithmFamily family, const AlgorithmOrder &order);

// The library's own orders for what the caller leaves unset, MACs and compression.
AlgorithmOrder defaultOrder(AlgorithmFamily family);
std::vector<std::string> defaultMacs();
std::vector<std::string> compressionNames(bool enabled);

// The event-log line for an identifier that buildOrder skipped.
std::string unavailableLine(AlgorithmFamily family, std::string_view identifier);

} // namespace ssh
