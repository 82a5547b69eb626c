/*
 * The Windows policy import checks: the section text each service writes (strings in name order,
 * the dwords, the policy line last), the template's pins joined so that the import reads both
 * back, and each service run whole against a template whose port nothing serves: its PASS line
 * and the imported names, with nothing connected; a trust file already there fails the
 * single-DES service alone.
 */
#include "../snapshots/snapshot_suite_fixture.h"

#include "app/application/app_model.h"
#include "app/session/helper_storage_folder.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/policy_import_checks.h"

#include "kit/files/private_session_file.h"
#include "kit/trust/host_key_trust_store.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

namespace {

using namespace app::verification;

const std::string pinA = "SHA256:" + std::string(42, 'B') + "A";
const std::string pinB = "SHA256:" + std::string(42, 'C') + "A";

kit::ConnectionProfile fixtureTemplate(std::optional<std::string> pins)
{
    kit::ConnectionProfile profile("Template", kit::ConnectionKind::ssh, "127.0.0.1", 9, "test",
                                   "/tmp/fixture/key", 9600);
    kit::ConnectionOptions options;
    options.remoteCommand = "echo \"done\"";
    options.hostKeyPinsText = std::move(pins);
    profile.setConnectionOptions(options);
    return profile;
}

const PolicySection &sectionNamed(const PolicyImport &policy, std::string_view name)
{
    for (const PolicySection &section : policy.sections)
        if (section.name == name)
            return section;
    throw std::runtime_error("no section " + std::string(name));
}

std::string sectionText(const PolicyImport &policy, std::string_view name,
                        const kit::ConnectionProfile &profile)
{
    return registryExport({policySection(policy, sectionNamed(policy, name), profile)});
}

constexpr char header[] =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\"
    "Sessions\\";
constexpr char dwords[] =
    "\"PortNumber\"=dword:00000009\n\"NoPTY\"=dword:00000001\n\"TryAgent\"=dword:00000000\n"
    "\"CloseOnExit\"=dword:00000000\n\"RekeyTime\"=dword:00000000\n";

TEST(PolicyImportSections, StringsInNameOrderThenTheDwordsThenThePolicyLine)
{
    const kit::ConnectionProfile profile = fixtureTemplate(pinA + "\n\n" + pinB + "\n");
    EXPECT_EQ(sectionText(ssh2DESImport, "Enabled", profile),
              std::string(header) + "Enabled]\n" +
                  "\"Cipher\"=\"des,aes,chacha20,aesgcm,3des,WARN,blowfish,arcfour\"\n"
                  "\"HostName\"=\"127.0.0.1\"\n\"Protocol\"=\"ssh\"\n\"PublicKeyFile\"=\"/tmp/fixture/key\"\n"
                  "\"RekeyBytes\"=\"16K\"\n\"RemoteCommand\"=\"echo \\\"done\\\"\"\n"
                  "\"SSHManualHostKeys\"=\"" +
                  pinA + "," + pinB + "\"\n\"UserName\"=\"test\"\n" + dwords +
                  "\"SSH2DES\"=dword:00000001\n");
    // A raw section has no remote command; a string stands where the policy's dword belongs.
    EXPECT_EQ(sectionText(preferKnownImport, "Dormant", profile),
              std::string(header) + "Dormant]\n" + "\"HostKey\"=\"ed25519,rsa,ed448,ecdsa,dsa,WARN\"\n" +
                  "\"HostName\"=\"127.0.0.1\"\n\"Protocol\"=\"raw\"\n\"PublicKeyFile\"=\"/tmp/fixture/key\"\n"
                  "\"RekeyBytes\"=\"16K\"\n\"UserName\"=\"test\"\n" +
                  dwords + "\"PreferKnownHostKeys\"=dword:00000001\n");
    const std::string bad = sectionText(preferKnownImport, "BadPolicy", profile);
    EXPECT_TRUE(bad.ends_with(std::string(dwords) + "\"PreferKnownHostKeys\"=\"PRIVATE_POLICY_VALUE\"\n"))
        << bad;
    // Without pins of its own the template writes none.
    EXPECT_EQ(sectionText(ssh2DESImport, "Enabled", fixtureTemplate(std::nullopt)).find("SSHManualHostKeys"),
              std::string::npos);
}

TEST(PolicyImportSections, TheTemplatesTwoPinsImportAsTwoPins)
{
    const std::string bytes = registryExport({policySection(
        ssh2DESImport, sectionNamed(ssh2DESImport, "Enabled"), fixtureTemplate(pinA + "\n" + pinB))});
    const auto decoded = kit::WindowsSessionImport::decode(bytes, kit::WindowsSessionEncoding::utf8, {}, {});
    ASSERT_EQ(decoded.archive.profiles().size(), 1u);
    EXPECT_EQ(decoded.archive.profiles()[0].connectionOptions().hostKeyPinsText, pinA + "\n" + pinB);
}

struct ServiceCase {
    const char *name;
    decltype(&windowsSSH2DESProfiles) service;
    const char *passLine;
    std::vector<std::string> names;
    const char *stem;
    // What the run ends with when a trust file is there before it: the prefer-known scenario
    // seeds one itself, the single-DES one must find none.
    std::optional<std::string> withSeededTrust;
};

class PolicyImportService : public app_test::SnapshotSuiteTest,
                            public ::testing::WithParamInterface<ServiceCase> {
protected:
    void SetUp() override
    {
        SnapshotSuiteTest::SetUp();
        startApplication();
        makeRunFolders();
    }
};

TEST_P(PolicyImportService, ImportsEverySoundSessionAndConnectsNothing)
{
    const ServiceCase &service = GetParam();
    std::vector<std::string> names;
    std::optional<std::string> failure;
    const std::string output =
        run([&](app::AppModel &model, std::string directory, app::WaitSleep) -> app::Task<> {
            try {
                const auto imported =
                    co_await service.service(model, fixtureTemplate(pinA), directory, false);
                for (const auto &[name, profile] : imported)
                    names.push_back(name);
            } catch (const std::exception &error) {
                failure = app::AppModel::errorDescription(error);
            }
        });
    EXPECT_EQ(failure, std::nullopt) << output;
    EXPECT_NE(output.find(std::string(service.passLine) + "\n"), std::string::npos) << output;
    EXPECT_EQ(names, service.names);
    EXPECT_TRUE(kestrune->model().terminalWindows().empty());
    EXPECT_EQ(capturedNames(output), (std::vector<std::string>{std::string(service.stem) + "-light.png",
                                                               std::string(service.stem) + "-dark.png"}));
}

TEST_P(PolicyImportService, ASeededTrustFileFailsOnlyThePolicyThatSeedsNone)
{
    const ServiceCase &service = GetParam();
    std::optional<std::string> failure;
    const std::string output =
        run([&](app::AppModel &model, std::string directory, app::WaitSleep) -> app::Task<> {
            app::prepareHelperStorageFolder(model.storageDirectory());
            kit::PrivateSessionFile::write("rsa2@22:127.0.0.1 0x1\n",
                                           model.storageDirectory() / kit::HostKeyTrustStore::trustFileName);
            try {
                co_await service.service(model, fixtureTemplate(pinA), directory, false);
            } catch (const std::exception &error) {
                failure = app::AppModel::errorDescription(error);
            }
        });
    EXPECT_EQ(failure, service.withSeededTrust) << output;
}

INSTANTIATE_TEST_SUITE_P(
    BothPolicies, PolicyImportService,
    ::testing::Values(
        ServiceCase{
            "ssh2des",
            windowsSSH2DESProfiles,
            "PASS Windows SSH2DES mixed review/Cancel/replacement/defaults/dormant/archive/reload/Undo/Redo/"
            "source/invalid-only; no import-time processes",
            {"AES", "Default Settings", "Disabled", "Dormant", "Enabled", "InheritedOrder", "Missing",
             "Unknown", "Warning", "WrongPin"},
            "windows-des-review",
            "SSH2DES invalid-only changed store or started processes"},
        ServiceCase{
            "preferknown",
            windowsPreferKnownProfiles,
            "PASS Windows prefer-known mixed review/Cancel/replacement/defaults/dormant/archive/reload/"
            "Undo/Redo/source/invalid-only; no import-time processes",
            {"Default Settings", "Disabled", "DisabledPin", "Dormant", "Enabled", "Missing", "Warning",
             "WrongPin"},
            "windows-known-review",
            std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
