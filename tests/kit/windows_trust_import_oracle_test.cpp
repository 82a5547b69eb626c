/*
 * Both Windows trust decoders against the engine's key oracle: keys freshly made by ssh-keygen
 * and openssl, with blobs and cache texts computed by python3-cryptography, written into .reg
 * exports by fixtures/trust_exports.py. The decoded keys must be exactly the oracle's, with the
 * fingerprints ssh-keygen prints, and every authority the engine's validator accepts must be
 * read back by the helpers' own record loader.
 */
#include "kit/trust/host_ca_trust_store.h"
#include "kit/windows/windows_host_ca_import.h"
#include "kit/windows/windows_host_key_import.h"

#include "kit_test_support.h"
#include "tidewell/internal/storage.h"
#include "tidewell/kx.h"
#include "../shared/test_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

using namespace kit;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::TemporaryFolder;

namespace {

std::vector<std::vector<std::string>> tabRows(const std::filesystem::path &path)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(readFile(path));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string hexOf(const std::vector<std::uint8_t> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool engineAcceptsKey(const ImportedHostKey &key)
{
    return kx_validate_host_key(key.type.c_str(), key.blob.data(), key.blob.size(), key.cache.c_str()) == 1;
}

bool engineAcceptsAuthority(const ImportedHostCA &ca)
{
    return kx_validate_host_ca(ca.blob.data(), ca.blob.size(), ca.validity.c_str()) == 1;
}

class WindowsTrustImportOracle : public ::testing::Test {
protected:
    // The keys take a while to make, so both tests share one run.
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<TemporaryFolder>();
        const std::string command = "/usr/bin/python3 '" + test_support::testData() + "/trust_exports.py' '" +
                                    folder_->path().string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::filesystem::path file(const std::string &name) { return *folder_ / name; }

    static std::unique_ptr<TemporaryFolder> folder_;
};

std::unique_ptr<TemporaryFolder> WindowsTrustImportOracle::folder_;

} // namespace

TEST_F(WindowsTrustImportOracle, HostKeysAreTheOraclesBlobsAndCacheTexts)
{
    const auto rows = tabRows(file("keys.tsv"));
    ASSERT_EQ(rows.size(), 20u); // ten keys, each also spelled with upper-case digits
    std::size_t asked = 0;
    const auto result = WindowsHostKeyImport::decode(readFile(file("keys.reg")), WindowsSessionEncoding::utf8,
                                                     [&](const ImportedHostKey &key) {
                                                         ++asked;
                                                         return engineAcceptsKey(key);
                                                     });
    EXPECT_EQ(asked, rows.size());
    EXPECT_TRUE(result.notices.empty());
    std::map<std::string, const ImportedHostKey *> byID;
    for (const ImportedHostKey &key : result.keys)
        byID[key.id()] = &key;
    ASSERT_EQ(byID.size(), rows.size());
    for (const auto &row : rows) {
        ASSERT_EQ(row.size(), 5u);
        SCOPED_TRACE(row[0]);
        ASSERT_TRUE(byID.contains(row[0]));
        const ImportedHostKey &key = *byID[row[0]];
        EXPECT_EQ(key.type, row[1]);
        EXPECT_EQ(hexOf(key.blob), row[2]);
        EXPECT_EQ(key.cache, row[3]);
        EXPECT_EQ(key.fingerprint(), row[4]);
        EXPECT_EQ(key.line(), row[0] + " " + row[3] + "\n");
    }
}

TEST_F(WindowsTrustImportOracle, AuthoritiesTheEngineAcceptsAreReadBackByTheHelpersLoader)
{
    const std::string nothingFound =
        "No supported host CAs were found. Choose an export with a valid CA public key "
        "and a Validity expression. Legacy MatchHosts and SHA-1 settings are unsupported.";
    TemporaryFolder storage;
    kit_test::StorageRoot helperRoot(storage.path());
    const HostCATrustStore store(storage.path());
    std::size_t accepted = 0;
    for (const auto &row : tabRows(file("cas.tsv"))) {
        ASSERT_EQ(row.size(), 6u);
        SCOPED_TRACE(row[5]);
        const std::string data = readFile(file(row[1]));
        if (row[0] == "reject") {
            EXPECT_EQ(profileErrorOf([&] {
                          WindowsHostCAImport::decode(data, WindowsSessionEncoding::utf8,
                                                      engineAcceptsAuthority);
                      }),
                      nothingFound);
            continue;
        }
        const auto result =
            WindowsHostCAImport::decode(data, WindowsSessionEncoding::utf8, engineAcceptsAuthority);
        ASSERT_EQ(result.authorities.size(), 1u);
        EXPECT_TRUE(result.notices.empty());
        const ImportedHostCA &ca = result.authorities[0];
        EXPECT_EQ(ca.name, row[2]);
        EXPECT_EQ(hexOf(ca.blob), row[3]);
        EXPECT_EQ(ca.validity, row[4]);
        EXPECT_TRUE(ca.permitRSASHA256 && ca.permitRSASHA512);

        store.apply(store.review({ca})[0], true, engineAcceptsAuthority);
        host_ca *loaded = host_ca_load(ca.name.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(hexOf(std::vector<std::uint8_t>(loaded->ca_public_key->bytes,
                                                  loaded->ca_public_key->bytes + loaded->ca_public_key->len)),
                  row[3]);
        EXPECT_STREQ(loaded->validity_expression, row[4].c_str());
        EXPECT_FALSE(loaded->opts.permit_rsa_sha1);
        EXPECT_TRUE(loaded->opts.permit_rsa_sha256);
        EXPECT_TRUE(loaded->opts.permit_rsa_sha512);
        host_ca_free(loaded);
        ++accepted;
    }
    // Five accepted key types, three expressions each, and the longest expression.
    EXPECT_EQ(accepted, 7u * 3u + 1u);
}
