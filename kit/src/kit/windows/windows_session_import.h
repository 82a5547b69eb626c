/*
 * WindowsSessionImport: the saved sessions of a Windows registry export turned into one checked
 * SessionArchive, with a notice for everything that is not carried over. Reads the export with
 * windows_registry.h, converts each session through windows_session_conversion.h and takes its
 * path repairs from windows_session_paths.h. Opens no file, device or store; looks at log paths.
 */
#pragma once

#include "kit/records/session_archive.h"
#include "kit/base/uuid.h"
#include "kit/windows/windows_registry.h"
#include "kit/windows/windows_session_encoding.h"
#include "kit/windows/windows_session_paths.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct WindowsImportNotice {
    Uuid id = Uuid::random();
    std::string session; // a session's name (as decoded, or as shown), or a group label
    std::string message; // one or more complete sentences
};

struct WindowsSerialDeviceRequest {
    static constexpr std::string_view unspecifiedDevice = "Unspecified or invalid device reference";

    std::string sessionName;
    std::string sourceDevice; // the session's Windows device reference, or unspecifiedDevice
};

class WindowsSessionImport {
public:
    static constexpr std::size_t maximumSerialSessions = 32;

    SessionArchive archive;
    std::vector<WindowsImportNotice> notices;
    std::size_t skippedCount = 0;

    // The export read with the recovery rule for malformed dwords of session settings: those
    // become unsupported values, so only their session is skipped. Throws ProfileError.
    static WindowsRegistry readRegistry(std::string_view bytes, WindowsSessionEncoding encoding);

    // The serial sessions of the export, in section order, at most 32. Throws ProfileError.
    static std::vector<WindowsSerialDeviceRequest> serialDeviceRequests(std::string_view bytes,
                                                                        WindowsSessionEncoding nameEncoding);

    // Every session of the export converted, with the bindings of serial sessions (decoded name
    // to device path) and the chosen path repairs (decoded name to repair). A session that cannot
    // be carried over is skipped with its notice; a broken export, a limit, a mismatched binding
    // or repair and an empty result throw ProfileError, and nothing is returned.
    static WindowsSessionImport
    decode(std::string_view bytes, WindowsSessionEncoding nameEncoding,
           const std::map<std::string, std::string> &serialDevices = {},
           const std::map<std::string, WindowsSessionPathRepair> &pathRepairs = {});

    // A device path of this computer: "/dev/" and more, normalised, no white space or control
    // character, at most 4096 UTF-8 bytes. Throws ProfileError.
    static void validateSerialDevice(std::string_view path);

    // The session name of an encoded session key: percent escapes and the other characters as
    // bytes of the code page, decoded in it; "Default Settings" in any case is that name exactly.
    // Throws ProfileError.
    static std::string decodeName(std::string_view raw, WindowsSessionEncoding encoding);

    // The sessions whose key or log path names a Windows file and needs a path of this computer
    // (windows_session_paths.cpp). Throws the reader's and the name decoder's ProfileError.
    static std::vector<WindowsSessionPathRequest>
    pathRequests(std::string_view bytes, WindowsSessionEncoding nameEncoding,
                 const std::map<std::string, std::string> &serialDevices);
    static std::vector<WindowsSessionPathRequest>
    pathRequests(const WindowsRegistry &registry, WindowsSessionEncoding nameEncoding,
                 const std::map<std::string, std::string> &serialDevices);
    // An absolute file path, not "//", not a folder, under 4096 UTF-8 bytes, no Cc or Cf
    // character. Throws ProfileError.
    static void validateRepairPath(std::string_view path);

    // The lower-cased names of the settings that the recovery rule applies to.
    static const std::set<std::string> &sessionScopedDWORDs();

private:
    WindowsSessionImport(SessionArchive archive, std::vector<WindowsImportNotice> notices,
                         std::size_t skipped)
        : archive(std::move(archive)), notices(std::move(notices)), skippedCount(skipped)
    {
    }
};

// Where a section of an export stands for the import. Paths are compared in lower case.
namespace windows_sections {

inline constexpr std::string_view sessionPrefix =
    "hkey_current_user\\software\\brackenholt\\morva\\sessions\\";
inline constexpr std::string_view hostKeySection =
    "hkey_current_user\\software\\brackenholt\\morva\\sshhostkeys";
inline constexpr std::string_view hostCAPrefix =
    "hkey_current_user\\software\\brackenholt\\morva\\sshhostcas\\";

// The encoded session name of a session section (the rest of the path, as written, with no
// further backslash), or nothing for any other section.
std::optional<std::string_view> sessionKey(std::string_view path);
// A section whose "Protocol" is a string equal to "serial" in lower case.
bool isSerial(const WindowsRegistry::Section &section);

} // namespace windows_sections

} // namespace kit
