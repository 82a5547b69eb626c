/*
 * The sessions-file check group in the check-group harness, on a whole application whose
 * configuration window is shown: nine sentences in order, the store left with the edited list
 * (the replacement under the starting id, the added and the later profile), both fixture files
 * in the data folder and every window's child gone.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contentsOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SessionArchiveChecks, NineChecksHoldAndLeaveTheEditedList)
{
    std::vector<std::string> names;
    std::string archiveHost;
    std::string importFixture;
    std::filesystem::perms exportPermissions{};
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::sessionArchiveChecks(model, check);
            co_await checking;
            for (const kit::ConnectionProfile &profile : model.connections())
                names.push_back(profile.name);
            archiveHost = model.connections().empty() ? "" : model.connections().front().host;
            importFixture = contentsOf(model.dataFolder() / "import-fixture.json");
            exportPermissions =
                std::filesystem::status(model.dataFolder() / "export-fixture.json").permissions();
        });
    app_test::expectGroupPasses(result.report);
    EXPECT_EQ(result.report.passes,
              (std::vector<std::string>{
                  "import review reads metadata without changing saved sessions",
                  "Cancel import leaves the existing profile store unchanged",
                  "import replaces a matching name while preserving identity and terminal settings",
                  "import persists across reload and preserves the running terminal",
                  "Undo import restores the original persisted sessions",
                  "Redo import restores the reviewed result",
                  "Undo import refuses to overwrite subsequent session edits",
                  "export round-trips metadata with owner-only file permissions",
                  "invalid archives preserve existing sessions",
              }));
    EXPECT_EQ(names, (std::vector<std::string>{"Archive Work", "Archive New", "Later edit"}));
    EXPECT_EQ(archiveHost, "archive-new.invalid");
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
    EXPECT_EQ(importFixture, "invalid archive");
    EXPECT_EQ(exportPermissions & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
