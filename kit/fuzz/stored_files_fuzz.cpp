/*
 * The files the application and the helpers read back from the user's storage, of any bytes, in
 * a private storage folder of the run's own; the first byte picks the file.
 * - connections.json through ProfileStore: refused only with its documented errors, and a list
 *   it loads is saved and loads again as the same list.
 * - sshhostkeys through the import review and the helpers' lookup, which must agree on whether a
 *   key is on record for an identity and whether it is that key; a key then stored is found by
 *   both as the one on record.
 * - one host CA record through the helpers' loader: the record it reads, written out and read
 *   again, reads the same.
 */
#include "kit/base/json_coding.h"
#include "kit/base/profile_error.h"
#include "kit/records/profile_store.h"
#include "kit/trust/host_key_trust_store.h"
#include "tidewell/internal/storage.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

using namespace kit;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::filesystem::path storage;

void write(const std::filesystem::path &file, std::string_view bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

void loadConnections(std::string_view bytes)
{
    write(storage / "connections.json", bytes);
    std::vector<ConnectionProfile> profiles;
    try {
        profiles = ProfileStore(storage / "connections.json").load();
    } catch (const ProfileError &) {
        return;
    } catch (const DecodingError &) {
        return;
    } catch (const nlohmann::json::exception &) {
        return;
    }
    const ProfileStore copy(storage / "saved.json");
    copy.save(profiles);
    require(copy.load() == profiles);
}

// The key the lookups are asked about, and stored.
const ImportedHostKey asked{"host.example", 22, "ssh-ed25519", "0x1f,0x2e", {}};

HostKeyTrustReview::Status reviewed() { return HostKeyTrustStore(storage).review({asked}).rows.at(0).status; }

HostKeyCheck lookedUp()
{
    return check_stored_host_key(asked.host.c_str(), asked.port, asked.type.c_str(), asked.cache.c_str());
}

void lookUpHostKeys(std::string_view bytes)
{
    using Status = HostKeyTrustReview::Status;
    write(storage / HostKeyTrustStore::trustFileName, bytes);
    const Status status = reviewed();
    const HostKeyCheck check = lookedUp();
    require((status == Status::newKey) == (check == HOSTKEY_ABSENT));
    require(status != Status::identical || check == HOSTKEY_MATCH);
    require(have_ssh_host_key(asked.host.c_str(), asked.port, asked.type.c_str()) ==
            (check != HOSTKEY_ABSENT));
    char *refused = store_host_key(asked.host.c_str(), asked.port, asked.type.c_str(), asked.cache.c_str());
    require(!refused);
    require(reviewed() == Status::identical && lookedUp() == HOSTKEY_MATCH);
}

// The record text the loader read from the authority's file, or nothing without a file.
std::optional<std::string> recordOf(const char *name)
{
    host_ca *authority = host_ca_load(name);
    if (!authority)
        return std::nullopt;
    strbuf *text = strbuf_new();
    host_ca_write_record(BinarySink_UPCAST(text), authority);
    std::string record(text->text, text->len);
    strbuf_free(text);
    host_ca_free(authority);
    return record;
}

void loadHostCA(std::string_view bytes)
{
    const auto folder = storage / "sshhostcas";
    write(folder / "given", bytes);
    const auto record = recordOf("given");
    require(record.has_value());
    write(folder / "again", *record);
    require(recordOf("again") == record);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // In memory where the system has it: every save syncs its file and its folder.
    const std::filesystem::path memory = "/dev/shm";
    const auto parent =
        std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    std::string folder = (parent / "stored-files-fuzz-XXXXXX").string();
    require(::mkdtemp(folder.data()) != nullptr);
    storage = folder;
    std::filesystem::create_directory(storage / "sshhostcas");
    std::filesystem::permissions(storage / "sshhostcas", std::filesystem::perms::owner_all);
    // The helpers' storage, with none of its items placed elsewhere.
    ::setenv("ZIVADURO", folder.c_str(), 1);
    for (const char *variable : {"MORVASSHHOSTKEYS", "MORVASSHHOSTCAS", "MORVASESSIONS", "MORVARANDOMSEED"})
        ::unsetenv(variable);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(storage, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view file(reinterpret_cast<const char *>(bytes) + 1, size - 1);
    switch (bytes[0] % 3) {
    case 0: loadConnections(file); break;
    case 1: lookUpHostKeys(file); break;
    default: loadHostCA(file); break;
    }
    return 0;
}
