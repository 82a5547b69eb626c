/*
 * The proxy-exclusion import's exports as the scenario writes them, through the importer: the
 * spaced list kept as its normalised text on the one session, its sibling skipped without echo,
 * and the export of that sibling alone refused whole.
 */
#include "app/verification/windowsimport/proxy_exclusion_import.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

kit::WindowsSessionImport decoded(const std::string &bytes)
{
    return kit::WindowsSessionImport::decode(bytes, kit::WindowsSessionEncoding::utf8);
}

TEST(ProxyExclusionImportTest, ExportKeepsOneSessionWithTheNormalisedList)
{
    const kit::WindowsSessionImport imported = decoded(app::verification::proxyExclusionExport());
    ASSERT_EQ(imported.archive.profiles().size(), 1u);
    const kit::ConnectionProfile &session = imported.archive.profiles().front();
    EXPECT_EQ(session.name, "Excluded hosts");
    EXPECT_TRUE(app::verification::keepsNormalisedExclusions(session));
    EXPECT_EQ(imported.skippedCount, 1u);
    EXPECT_TRUE(std::ranges::none_of(imported.notices, [](const kit::WindowsImportNotice &notice) {
        return notice.message.find("PRIVATE?PATTERN") != std::string::npos;
    }));
}

// The check compares the whole text: the entries with their spaces, or out of order, fail it.
TEST(ProxyExclusionImportTest, CheckRefusesSpacedOrReorderedLists)
{
    kit::ConnectionProfile session =
        decoded(app::verification::proxyExclusionExport()).archive.profiles().front();
    kit::ConnectionOptions options = session.connectionOptions();
    for (const char *list :
         {" *.internal.example.test, 192.168.*, 127.0.0.1 ", "192.168.*,*.internal.example.test,127.0.0.1"}) {
        SCOPED_TRACE(list);
        options.proxy->excludeHosts = list;
        session.connection = options;
        EXPECT_FALSE(app::verification::keepsNormalisedExclusions(session));
    }
}

TEST(ProxyExclusionImportTest, UnsupportedOnlyExportIsRefused)
{
    EXPECT_THROW(decoded(app::verification::unsupportedExclusionExport()), kit::ProfileError);
}

} // namespace
