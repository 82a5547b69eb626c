/*
 * WindowsRegistry: a Windows registry export (".reg" text) read into its sections and typed
 * values. The reader knows nothing of sessions or keys; it refuses anything that is not a plain
 * export of values with one ProfileError sentence that names the limit or the line, and returns
 * nothing partial. The text is decoded by windows_session_encoding.h; the walk is in the .cpp.
 */
#pragma once

#include "kit/windows/windows_session_encoding.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

class WindowsRegistry {
public:
    // A binary or typed binary value (its bytes are not kept), or a malformed dword the caller
    // chose to tolerate.
    struct Unsupported {
        bool operator==(const Unsupported &) const = default;
    };
    // A quoted string with its escapes resolved, a dword as a signed 32-bit number, or neither.
    using Value = std::variant<std::string, std::int64_t, Unsupported>;

    struct Entry {
        std::string name; // as written; "(Default)" for "@"
        Value value;
        bool operator==(const Entry &) const = default;
    };

    struct Section {
        std::string path; // between the brackets, letter case kept
        std::map<std::string, Entry> entries; // keyed by the name in lower case
        bool operator==(const Section &) const = default;
    };

    // Asked with a section path and a value name, as written, for a malformed dword there: true
    // stores it as Unsupported instead of refusing the file.
    using MalformedDWORDRecovery = std::function<bool(std::string_view path, std::string_view name)>;

    static constexpr std::size_t maximumBytes = 10 * 1024 * 1024;
    static constexpr std::size_t maximumLines = 200000;
    static constexpr std::size_t maximumLineBytes = 65536;
    static constexpr std::size_t maximumSections = 20000;
    static constexpr std::size_t maximumSettings = 100000;
    static constexpr std::size_t maximumSettingsPerSection = 4096;
    static constexpr std::size_t maximumNameBytes = 512;

    // Reads the bytes of an export; `encoding` is used when they carry no byte-order mark. Without
    // a recovery every malformed dword is refused. Throws ProfileError.
    WindowsRegistry(std::string_view bytes, WindowsSessionEncoding encoding,
                    const MalformedDWORDRecovery &recoverMalformedDWORD = {});

    const std::vector<Section> &sections() const { return sections_; }

private:
    std::vector<Section> sections_;
};

} // namespace kit
