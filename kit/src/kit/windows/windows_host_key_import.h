/*
 * WindowsHostKeyImport: the cached host keys of a Windows registry export (the one "SshHostKeys"
 * section, read by windows_registry.h), each rebuilt by ImportedHostKey::parse and judged by the
 * caller's validator. A bad entry becomes a numbered notice; only the reader, the size limit or
 * an empty result fails the import. The trust import hands the result to host_key_trust_store.h.
 */
#pragma once

#include "kit/trust/imported_host_key.h"
#include "kit/windows/windows_session_encoding.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct WindowsHostKeyImport {
    std::vector<ImportedHostKey> keys; // in processing order, no two with the same id
    std::vector<std::string> notices;

    static constexpr std::size_t maximumKeys = 256;

    // `encoding` reads an export without a byte-order mark; `validate` is asked once for each key
    // that parses, in processing order. Throws ProfileError (or the reader's).
    static WindowsHostKeyImport decode(std::string_view data, WindowsSessionEncoding encoding,
                                       const std::function<bool(const ImportedHostKey &)> &validate);
};

} // namespace kit
