/*
 * Registry exports of any bytes through the three imports the application offers, the first byte
 * choosing the code page. Sessions: every serial session bound to a device and every path repair
 * answered, as the review dialogs do, then the conversion, whose archive must write a sessions
 * file that reads back. Cached host keys and host CAs, each judged by the engine's validator as
 * the application does: no two keys with one id, each trust-file line its id and cache text, and
 * every authority's name in the alphabet its file name needs. Refusals are ProfileErrors only.
 */
#include "registry_input.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_host_ca_import.h"
#include "kit/windows/windows_host_key_import.h"
#include "kit/windows/windows_session_import.h"
#include "tidewell/kx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

using namespace kit;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The sessions file the import makes, or nothing when the import refuses the export.
std::optional<std::string> importedSessions(std::string_view data, WindowsSessionEncoding encoding)
{
    try {
        std::map<std::string, std::string> devices;
        for (const auto &request : WindowsSessionImport::serialDeviceRequests(data, encoding))
            devices[request.sessionName] = "/dev/ttyS0";
        std::map<std::string, WindowsSessionPathRepair> repairs;
        for (const auto &request : WindowsSessionImport::pathRequests(data, encoding, devices))
            repairs[request.sessionName] = {
                request.privateKey ? std::optional<std::string>("/home/me/key.qkf") : std::nullopt,
                request.logFile ? std::optional<std::string>("/home/me/session.log") : std::nullopt};
        return WindowsSessionImport::decode(data, encoding, devices, repairs).archive.encoded();
    } catch (const ProfileError &) {
        return std::nullopt;
    }
}

void importHostKeys(std::string_view data, WindowsSessionEncoding encoding)
{
    const auto valid = [](const ImportedHostKey &key) {
        return kx_validate_host_key(key.type.c_str(), key.blob.data(), key.blob.size(), key.cache.c_str()) ==
               1;
    };
    try {
        std::set<std::string> ids;
        for (const ImportedHostKey &key : WindowsHostKeyImport::decode(data, encoding, valid).keys) {
            require(ids.insert(key.id()).second);
            require(key.line() == key.id() + " " + key.cache + "\n");
        }
    } catch (const ProfileError &) {
    }
}

void importHostCAs(std::string_view data, WindowsSessionEncoding encoding)
{
    const auto valid = [](const ImportedHostCA &authority) {
        return kx_validate_host_ca(authority.blob.data(), authority.blob.size(),
                                   authority.validity.c_str()) == 1;
    };
    try {
        for (const ImportedHostCA &authority : WindowsHostCAImport::decode(data, encoding, valid).authorities)
            require(WindowsHostCAImport::isSupportedName(authority.name) &&
                    !authority.fileContents().empty());
    } catch (const ProfileError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const auto input = fuzz::registryInput(bytes, size);
    if (!input)
        return 0;
    // Outside the import's own refusals: a file the import wrote must read back as it is.
    if (const auto written = importedSessions(input->data, input->encoding))
        require(SessionArchive::decode(*written).encoded() == *written);
    importHostKeys(input->data, input->encoding);
    importHostCAs(input->data, input->encoding);
    return 0;
}
