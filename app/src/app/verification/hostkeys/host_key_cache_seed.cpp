/*
 * The seeded export and trust file of the cached host-key import (host_key_cache_seed.h).
 */
#include "app/verification/hostkeys/host_key_cache_seed.h"

#include "app/application/app_model.h"
#include "app/session/helper_storage_folder.h"

#include "kit/files/private_session_file.h"
#include "kit/trust/host_key_trust_store.h"

namespace app::verification {

namespace {

constexpr char suiteKey[] = "HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\";
constexpr char legacyLine[] = "legacy@22:untouched opaque\n";
constexpr std::size_t trustedCache = 2;

} // namespace

std::string hostKeyCacheExport(const HostKeyCacheFixture &fixture)
{
    RegistrySection keys{std::string(suiteKey) + "SshHostKeys", {}};
    for (const std::string &line : fixture.caches)
        keys.values.push_back(cacheEntry(line));
    keys.values.push_back({"rsa@22:unsupported", std::string("PRIVATE_BAD_VALUE")});
    keys.values.push_back({"ssh-ed25519@22:invalid", std::string("0x0,0x1")});
    const RegistrySection authorities{std::string(suiteKey) + "SshHostCAs",
                                      {{"CA", std::string("PRIVATE_CA_VALUE")}}};
    return registryExport({keys, authorities}, {.sectionsApart = true});
}

std::string seededHostKeyTrust(const HostKeyCacheFixture &fixture)
{
    return fixture.conflict + "\n" + fixture.caches.at(trustedCache) + "\n" + legacyLine;
}

SeededHostKeyCache seedHostKeyCache(const AppModel &model, const HostKeyCacheFixture &fixture)
{
    SeededHostKeyCache seeded{model.dataFolder() / "Host keys.reg", hostKeyCacheExport(fixture),
                              model.storageDirectory() / kit::HostKeyTrustStore::trustFileName,
                              seededHostKeyTrust(fixture)};
    // The storage folder is made first: it lies in the data folder, which it makes private too.
    prepareHelperStorageFolder(model.storageDirectory());
    writeRegistryExport(seeded.exportFile, seeded.exportBytes);
    kit::PrivateSessionFile::write(seeded.seededTrust, seeded.trustFile);
    return seeded;
}

} // namespace app::verification
