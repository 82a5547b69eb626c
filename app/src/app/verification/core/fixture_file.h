/*
 * The strict reader of the fixture description files that outside drivers leave for a run:
 * one JSON object, read with kit's strict coding, from a regular file that is not a link and
 * not larger than the caller's limit. The caller then takes its required keys with their types
 * through FixtureFile::fields(); unknown keys are ignored.
 */
#pragma once

#include "kit/base/json_coding.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace app::verification {

// The file could not be used: a link, not a regular file, too large, unreadable or not one
// JSON object. A missing key or a wrong type is kit's DecodingError instead.
class FixtureFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

} // namespace app::verification
