/*
 * The registry-export builder and its plain write (registry_export.h).
 */
#include "app/verification/core/registry_export.h"

#include "app/verification/core/selftest_support.h"

#include <QString>

#include <cstdio>

namespace app::verification {

namespace {

constexpr std::string_view sessionsKey = "HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions\\";

std::string registryQuoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string dataText(const std::variant<std::string, std::uint32_t, DwordText> &data)
{
    if (const auto *text = std::get_if<std::string>(&data))
        return registryQuoted(*text);
    if (const auto *damaged = std::get_if<DwordText>(&data))
        return "dword:" + damaged->text;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(std::get<std::uint32_t>(data)));
    return std::string("dword:") + digits;
}

std::string utf16LittleEndianWithMark(const std::string &utf8)
{
    std::string bytes = "\xFF\xFE";
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const QChar unit : text) {
        bytes += static_cast<char>(unit.unicode() & 0xFF);
        bytes += static_cast<char>(unit.unicode() >> 8);
    }
    return bytes;
}

} // namespace

std::string sessionSectionPath(std::string_view encodedName)
{
    return std::string(sessionsKey) + std::string(encodedName);
}

std::string registryValueLine(const RegistryValue &value)
{
    return registryQuoted(value.name) + "=" + dataText(value.data);
}

std::string registryExport(const std::vector<RegistrySection> &sections, RegistryExportForm form)
{
    std::vector<std::string> lines;
    if (form.header)
        lines = {std::string(registryHeaderLine), ""};
    for (const RegistrySection &section : sections) {
        if (form.sectionsApart && &section != &sections.front())
            lines.emplace_back();
        lines.push_back("[" + section.path + "]");
        for (const RegistryValue &value : section.values)
            lines.push_back(registryValueLine(value));
    }
    std::string text;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        text += lines[at];
        if (form.finalLineFeed || at + 1 < lines.size())
            text += '\n';
    }
    return form.encoding == RegistryTextEncoding::utf8 ? text : utf16LittleEndianWithMark(text);
}

void writeRegistryExport(const std::filesystem::path &file, std::string_view bytes)
{
    writePlainFile(file, bytes);
}

} // namespace app::verification
