/*
 * Whole registry exports (written by fixtures/windows_exports.py, not by our code) imported and
 * compared with their reviewed results in fixtures/windows_import/: every profile as JSON, the
 * exact notice list and the skipped count. Every imported archive also survives the sessions
 * file's write and read. KESTRUNE_WRITE_GOLDEN=1 rewrites the results for a new review, and
 * fails, so a rewrite never passes as a check.
 */
#include "kit/windows/windows_session_import.h"

#include "kit_test_support.h"
#include "../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kit;
using namespace kit_test;

namespace {

const std::filesystem::path goldenFolder = std::filesystem::path(test_support::testData()) / "windows_import";

std::string fixtureExport(const std::string &name)
{
    const std::string command =
        "/usr/bin/python3 '" + test_support::testData() + "/windows_exports.py' " + name;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        bytes.append(buffer, n);
    if (pclose(pipe.release()) != 0)
        throw std::runtime_error("failed: " + command);
    return bytes;
}

// Random identities (profiles, forwarding rules) as one placeholder; the reserved one is kept.
void maskIdentities(Json &j)
{
    if (j.is_object()) {
        for (auto &[key, value] : j.items()) {
            if (key == "id" && value.is_string() && value != SessionArchive::defaultSettingsID.text())
                value = "(random)";
            else
                maskIdentities(value);
        }
    } else if (j.is_array()) {
        for (auto &value : j)
            maskIdentities(value);
    }
}

Json resultJson(const WindowsSessionImport &import)
{
    Json profiles = Json::array();
    for (const auto &p : import.archive.profiles())
        profiles.push_back(p.toJson());
    maskIdentities(profiles);
    Json notices = Json::array();
    for (const auto &n : import.notices)
        notices.push_back(Json::array({n.session, n.message}));
    return Json{{"profiles", profiles}, {"notices", notices}, {"skipped", import.skippedCount}};
}

struct Fixture {
    const char *name;
    WindowsSessionEncoding encoding = WindowsSessionEncoding::utf8;
    std::map<std::string, std::string> serialDevices = {};
    std::map<std::string, WindowsSessionPathRepair> pathRepairs = {};
};

WindowsSessionPathRepair repair(std::optional<std::string> key, std::optional<std::string> log)
{
    WindowsSessionPathRepair r;
    r.privateKey = std::move(key);
    r.logFile = std::move(log);
    return r;
}

class WindowsImportGolden : public testing::TestWithParam<Fixture> {};

} // namespace

TEST_P(WindowsImportGolden, MatchesTheReviewedResult)
{
    const auto &fixture = GetParam();
    auto import = WindowsSessionImport::decode(fixtureExport(fixture.name), fixture.encoding,
                                               fixture.serialDevices, fixture.pathRepairs);

    // Each profile is the validated one, and the sessions file gives back the same archive.
    for (const auto &p : import.archive.profiles())
        EXPECT_EQ(p.validated(p.id == SessionArchive::defaultSettingsID), p) << p.name;
    EXPECT_EQ(SessionArchive::decode(import.archive.encoded()).profiles(), import.archive.profiles());

    const auto golden = goldenFolder / (std::string(fixture.name) + ".json");
    const auto actual = resultJson(import);
    if (std::getenv("KESTRUNE_WRITE_GOLDEN")) {
        writeFile(golden, actual.dump(2) + "\n");
        ADD_FAILURE() << "wrote " << golden << " for review";
        return;
    }
    const auto expected = Json::parse(readFile(golden));
    EXPECT_EQ(actual["skipped"], expected["skipped"]);
    EXPECT_EQ(actual["profiles"], expected["profiles"]) << actual["profiles"].dump(2);
    // Notice by notice, so a difference shows where it is.
    ASSERT_EQ(actual["notices"].size(), expected["notices"].size()) << actual["notices"].dump(2);
    for (std::size_t i = 0; i < actual["notices"].size(); ++i)
        EXPECT_EQ(actual["notices"][i], expected["notices"][i]) << "notice " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, WindowsImportGolden,
    testing::Values(Fixture{"serial", WindowsSessionEncoding::utf8, {{"Bench console", "/dev/ttyUSB0"}}},
                    Fixture{"logging",
                            WindowsSessionEncoding::utf8,
                            {},
                            {{"Repaired", repair("/home/me/.ssh/b.qkf", "/home/me/logs/b.log")},
                             {"Windows log", repair(std::nullopt, "/home/me/logs/c.log")}}},
                    Fixture{"terminal"}, Fixture{"colours"}, Fixture{"clipboard"}, Fixture{"connection"},
                    Fixture{"proxies"}, Fixture{"forwardings"},
                    Fixture{"ordering",
                            WindowsSessionEncoding::utf8,
                            {},
                            {{"Second", repair("/home/me/second.qkf", {})}}},
                    Fixture{"legacy", WindowsSessionEncoding::western}),
    [](const testing::TestParamInfo<Fixture> &info) { return std::string(info.param.name); });
