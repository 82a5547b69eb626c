/*
 * The strict reader of the fixture description files that outside drivers leave for a run:
 * one JSON object, read with kit's strict coding, from a regular file that is not a link and
 * not larger than the caller's limit. The caller then takes its required keys with their types
 * through FixtureFile::fields(); unknown keys are ignored. Also the reading of such a file
 * named in the environment, judged by where it really lies.
 */
#pragma once

#include "kit/base/json_coding.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app::verification {

// The file could not be used: a link, not a regular file, too large, unreadable or not one
// JSON object. A missing key or a wrong type is kit's DecodingError instead.
class FixtureFileError : public std::runtime_error {
public:
    enum class Reason { unusable, notRegular, tooLarge };

    explicit FixtureFileError(const std::string &message, Reason reason = Reason::unusable)
        : std::runtime_error(message), reason_(reason)
    {
    }

    // notRegular and tooLarge say what the file is; unusable covers the rest (opening, reading,
    // its JSON).
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

class FixtureFile {
public:
    // Throws FixtureFileError.
    static FixtureFile read(const std::filesystem::path &path, std::size_t sizeLimit);
    // Any one JSON value from such a file; throws FixtureFileError as read() does, except that
    // the value need not be an object.
    static kit::Json readValue(const std::filesystem::path &path, std::size_t sizeLimit);

    // The object's members; required<T>(key) throws kit::DecodingError naming the key.
    kit::JsonObject fields() const { return kit::JsonObject(document_, {}); }
    const kit::Json &document() const { return document_; }

private:
    explicit FixtureFile(kit::Json document) : document_(std::move(document)) {}

    kit::Json document_;
};

// The caller's refusal sentences for readPrivateFixture, each thrown as a ProfileError.
struct PrivateFixtureRefusals {
    // The variable is not in the environment.
    std::string missing;
    // The resolved path is no plain private path in a folder that begins with the prefix
    // directly under the temporary root, or that folder is not private to this user.
    std::string notPrivate;
    // Not a regular file, or larger than the limit.
    std::string invalid;
};

struct PrivateFixture {
    FixtureFile file;
    // The folder the resolved file lies in.
    std::filesystem::path folder;
};

// The fixture file named by the environment variable: its value made absolute against the
// current folder and resolved (links followed) first, then judged, then read through read() from
// the resolved path. Other read errors (unreadable, not JSON, no object) are thrown as read()
// throws them.
PrivateFixture readPrivateFixture(const char *variable, std::string_view folderPrefix, std::size_t sizeLimit,
                                  const PrivateFixtureRefusals &refusals);

// Whether the file named by `path` (made absolute, links followed) lies directly in `folder`, so
// that neither ".." nor a link can move it out; a path that cannot be resolved does not.
bool liesDirectlyIn(const std::string &path, const std::filesystem::path &folder);

} // namespace app::verification
