/*
 * The named-lifetime suite's two judgements: the lifetime file's path rule (one refusal for every
 * way out of a private fixture folder) and the check run's reading of an archive and a bank.
 */
#include "../../../kit/kit_test_support.h"

#include "app/verification/clipboard/named_clipboard_lifetime.h"
#include "app/verification/core/fixture_constants.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using app::verification::checkNamedLifetime;
using app::verification::namedLifetimeFile;

std::optional<std::string> refusal(auto &&call)
{
    try {
        call();
    } catch (const kit::ProfileError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

TEST(NamedLifetimeFile, OnlyAPlainFileInAPrivateFixtureFolderIsTaken)
{
    kit_test::TemporaryFolder folder{app::verification::kNamedLifetimeFixturePrefix};
    const std::string base = folder.path().string();
    EXPECT_EQ(namedLifetimeFile((base + "/lifetime.json").c_str()), base + "/lifetime.json");

    kit_test::TemporaryFolder real{app::verification::kNamedLifetimeFixturePrefix};
    const std::string linked = base + "-link";
    std::filesystem::create_directory_symlink(real.path(), linked);
    kit_test::TemporaryFolder outside{std::string(TIDEWELL_TEMPORARY_ROOT) + "/named-lifetime-test-"};
    const std::optional<std::string> refused[] = {
        refusal([&] { namedLifetimeFile((base + "/../../home/u/file").c_str()); }),
        refusal([&] { namedLifetimeFile((base + "/life\ntime.json").c_str()); }),
        refusal([&] { namedLifetimeFile((base + "//lifetime.json").c_str()); }),
        refusal([&] { namedLifetimeFile((outside.path().string() + "/lifetime.json").c_str()); }),
        refusal([&] { namedLifetimeFile((linked + "/lifetime.json").c_str()); }),
        refusal([&] { namedLifetimeFile(nullptr); }),
    };
    std::filesystem::remove(linked);
    for (const std::optional<std::string> &sentence : refused)
        EXPECT_EQ(sentence, "Missing private named lifetime archive");
}

std::string archiveOf(kit::ClipboardShortcutMode mode, std::string profileName)
{
    kit::ConnectionProfile profile(std::move(profileName), kit::ConnectionKind::ssh,
                                   "named-lifetime.example.invalid", std::nullopt, "", "", 9600);
    kit::TerminalOptions options;
    options.controlShiftClipboardMode = mode;
    options.controlShiftClipboardName = "Lifetime target";
    profile.setTerminalOptions(options);
    return kit::SessionArchive({profile}).encoded();
}

TEST(NamedLifetimeCheck, TheNameMustArriveAndTheContentsMustNot)
{
    const std::string failure = "Named contents survived app exit or target metadata was lost";
    const kit::NamedClipboardBank empty;
    const std::string named = archiveOf(kit::ClipboardShortcutMode::named, "Lifetime");
    EXPECT_EQ(refusal([&] { checkNamedLifetime(named, empty); }), std::nullopt);

    kit::NamedClipboardBank restored;
    restored.write("VOLATILE_NAMED_CONTENTS", "Lifetime target");
    EXPECT_EQ(refusal([&] { checkNamedLifetime(named, restored); }), failure);

    // The contents anywhere in the file, here as the profile's own name, with the fields right.
    const std::string carrying = archiveOf(kit::ClipboardShortcutMode::named, "VOLATILE_NAMED_CONTENTS");
    EXPECT_EQ(refusal([&] { checkNamedLifetime(carrying, empty); }), failure);

    const std::string system = archiveOf(kit::ClipboardShortcutMode::system, "Lifetime");
    EXPECT_EQ(refusal([&] { checkNamedLifetime(system, empty); }), failure);
}

} // namespace
