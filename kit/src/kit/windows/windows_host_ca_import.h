/*
 * WindowsHostCAImport: the host certification authorities of a Windows registry export, one
 * "SshHostCAs" section each (read by windows_registry.h), checked field by field into
 * ImportedHostCA records and judged by the caller's validator. A bad or ambiguous authority
 * becomes a numbered notice; only the reader, the limit or an empty result fails the import.
 */
#pragma once

#include "kit/trust/imported_host_ca.h"
#include "kit/windows/windows_session_encoding.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct WindowsHostCAImport {
    std::vector<ImportedHostCA> authorities; // in section order
    std::vector<std::string> notices;

    static constexpr std::size_t maximumAuthorities = 64;

    // `encoding` reads an export without a byte-order mark; `validate` is asked once for each
    // authority that passed every check, in section order. Throws ProfileError (or the reader's).
    static WindowsHostCAImport decode(std::string_view data, WindowsSessionEncoding encoding,
                                      const std::function<bool(const ImportedHostCA &)> &validate);

    // Percent-decoded printable ASCII of 1 to `limit` bytes, from at most 3 x `limit` bytes of
    // text; nothing for a broken escape, any other byte or a longer result.
    static std::optional<std::string> decodeASCII(std::string_view text, std::size_t limit);
    // Letters, digits, space, "+", "-", ".", "_" and "@", not beginning with "." or a space and
    // not ending with a space.
    static bool isSupportedName(std::string_view name);
};

} // namespace kit
