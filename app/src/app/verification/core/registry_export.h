/*
 * The synthetic Windows registry exports that the import scenarios write: the header line and an
 * empty line (left out where the text continues another export), then each section's bracketed
 * path and its value lines, lines joined by single line feeds, as UTF-8 or as UTF-16LE behind its
 * byte-order mark; and the plain write that puts one into the data folder, replacing an earlier
 * file. The scenarios compare the written bytes later.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app::verification {

// What a damaged export holds after "dword:": the text as it stands, hexadecimal or not.
struct DwordText {
    std::string text;
};

// A string value, a dword written as "dword:" and eight lower-case hexadecimal digits, or a
// dword line with other text.
struct RegistryValue {
    std::string name;
    std::variant<std::string, std::uint32_t, DwordText> data;
};

struct RegistrySection {
    std::string path; // between the brackets, as written
    std::vector<RegistryValue> values;
};

// The reserved documentation domain itself, the host of exports that are only reviewed.
inline constexpr std::string_view documentationHost = "example.com";

// The first line of every export.
inline constexpr std::string_view registryHeaderLine = "Windows Registry Editor Version 5.00";

// The path of a session's section under the suite's Sessions key; `encodedName` is written as
// given, its percent escapes included.
std::string sessionSectionPath(std::string_view encodedName);

enum class RegistryTextEncoding { utf8, utf16LittleEndian };

struct RegistryExportForm {
    bool finalLineFeed = true; // whether the last line ends with a line feed
    bool sectionsApart = false; // whether an empty line stands before every section, not just the first
    RegistryTextEncoding encoding = RegistryTextEncoding::utf8;
    // Whether the header line and its empty line come first; without them the text continues
    // another export.
    bool header = true;
};

// One value's line, without its line feed, quoted as registryExport quotes it.
std::string registryValueLine(const RegistryValue &value);

// The bytes of the export. Names and strings are quoted with a backslash before each backslash,
// then before each double quote.
std::string registryExport(const std::vector<RegistrySection> &sections, RegistryExportForm form = {});

// Creates or truncates the file and writes the bytes, not atomically; throws std::system_error.
void writeRegistryExport(const std::filesystem::path &file, std::string_view bytes);

} // namespace app::verification
