/*
 * The tunnel imports' exports as the scenarios write them, through the importer: the one session
 * with the rules and notice each twin's review checks (the five default-source binds in rule order,
 * the three explicit rules), the bind check refusing them reversed, and each unsupported variant
 * refused whole.
 */
#include "app/verification/windowsimport/tunnel_imports.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_session_import.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::verification::defaultSourceTunnelImport;
using app::verification::explicitTunnelImport;
using app::verification::TunnelImport;

const TunnelImport *const twins[] = {&defaultSourceTunnelImport, &explicitTunnelImport};

kit::WindowsSessionImport decoded(const std::string &bytes)
{
    return kit::WindowsSessionImport::decode(bytes, kit::WindowsSessionEncoding::utf8);
}

std::vector<kit::PortForwarding> onlySessionRules(const kit::WindowsSessionImport &imported)
{
    const auto &profiles = imported.archive.profiles();
    if (profiles.size() != 1)
        throw std::runtime_error("expected one session, got " + std::to_string(profiles.size()));
    return profiles.front().connectionOptions().forwardings;
}

TEST(TunnelImportsTest, EachExportGivesOneSessionWithTheRulesAndNoticeItsReviewChecks)
{
    for (const TunnelImport *row : twins) {
        SCOPED_TRACE(row->sessionName);
        const kit::WindowsSessionImport imported = decoded(app::verification::tunnelExport(*row));
        EXPECT_EQ(imported.archive.profiles().front().name, row->sessionName);
        EXPECT_TRUE(row->reviewedRulesHold(onlySessionRules(imported)));
        EXPECT_TRUE(std::ranges::any_of(imported.notices, [&](const kit::WindowsImportNotice &notice) {
            return notice.message.find(row->notice) != std::string::npos;
        }));
    }
}

// The binds differ from rule to rule, so the check sees the order, not only the set.
TEST(TunnelImportsTest, DefaultSourceCheckRefusesTheRulesReversed)
{
    std::vector<kit::PortForwarding> rules =
        onlySessionRules(decoded(app::verification::tunnelExport(defaultSourceTunnelImport)));
    ASSERT_TRUE(defaultSourceTunnelImport.reviewedRulesHold(rules));
    std::ranges::reverse(rules);
    EXPECT_FALSE(defaultSourceTunnelImport.reviewedRulesHold(rules));
}

TEST(TunnelImportsTest, EachUnsupportedVariantIsRefusedWhole)
{
    for (const TunnelImport *row : twins) {
        SCOPED_TRACE(row->sessionName);
        const std::string variant = app::verification::unsupportedTunnelExport(*row);
        EXPECT_NE(variant.find(row->unsupportedRule), std::string::npos);
        EXPECT_EQ(variant.find(row->supportedRule), std::string::npos);
        EXPECT_THROW(decoded(variant), kit::ProfileError);
    }
}

} // namespace
