/*
 * host_trust_validation.h on the engine's two validators.
 */
#include "app/session/host_trust_validation.h"

#include "tidewell/kx.h"

namespace app {

bool validateImportedHostKey(const kit::ImportedHostKey &key)
{
    return kx_validate_host_key(key.type.c_str(), key.blob.data(), key.blob.size(), key.cache.c_str()) == 1;
}

bool validateImportedHostCA(const kit::ImportedHostCA &authority)
{
    return kx_validate_host_ca(authority.blob.data(), authority.blob.size(), authority.validity.c_str()) == 1;
}

} // namespace app
