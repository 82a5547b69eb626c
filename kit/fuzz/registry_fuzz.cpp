/*
 * Registry exports of any bytes, the first byte choosing the code page: the reader returns
 * sections or throws one ProfileError, nothing else. A file it accepts strictly reads the same
 * when every malformed dword is tolerated, and every entry is keyed by its name in lower case.
 */
#include "registry_input.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "kit/windows/windows_registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace kit;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::optional<WindowsRegistry> read(std::string_view data, WindowsSessionEncoding encoding,
                                    const WindowsRegistry::MalformedDWORDRecovery &recover)
{
    try {
        return WindowsRegistry(data, encoding, recover);
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const auto input = fuzz::registryInput(bytes, size);
    if (!input)
        return 0;
    const auto strict = read(input->data, input->encoding, {});
    const auto tolerant =
        read(input->data, input->encoding, [](std::string_view, std::string_view) { return true; });
    if (!strict)
        return 0;
    require(tolerant && tolerant->sections() == strict->sections());
    for (const auto &section : strict->sections())
        for (const auto &[key, entry] : section.entries)
            require(key == text::lowercased(entry.name));
    return 0;
}
