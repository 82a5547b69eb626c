/*
 * Every key of the two suite tables, and the two defaults, is covered once by the outside
 * driver: it has rows, or it is never run (with its reason), or its rows are pending (with the
 * tag of the issue that adds them); and nothing the driver lists is a key the tables lack.
 * The driver says so with `driver.py --list-keys` (tests/verification/suite_coverage.py).
 * A row runs a suite this build has, and a pending key waits for one it lacks, so a suite that
 * lands without its row is caught too.
 */
#include "app/verification/core/selftest_suites.h"
#include "app/verification/core/snapshot_suites.h"

#include "../../../shared/run_command.h"
#include "../../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace app::verification;

// The driver's forms (tests/verification/suite_table.py).
constexpr std::string_view selftestForm = "self-test";
constexpr std::string_view snapshotForm = "snapshot";
constexpr std::string_view defaultSelftestForm = "default self-test";
constexpr std::string_view controlEventForm = "control-event";

// A key of one table: ("self-test", key) or ("snapshot", key).
using TableKey = std::pair<std::string, std::string>;

struct Listed {
    std::string status, form, key, what;
};

std::vector<Listed> driverListing()
{
    std::string output;
    const int status = test_support::run("/usr/bin/python3 '" + test_support::sourceDir() +
                                             "/tests/verification/driver.py' --list-keys",
                                         &output);
    EXPECT_EQ(status, 0) << output;
    std::vector<Listed> listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        EXPECT_EQ(fields.size(), 4u) << line;
        if (fields.size() == 4)
            listed.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return listed;
}

// Every key of both tables, and what runs when none matches.
std::set<TableKey> tableKeys()
{
    std::set<TableKey> keys{{std::string(selftestForm), std::string(defaultSelftest().key)},
                            {std::string(snapshotForm), std::string(settingsGallery().keys.front())}};
    for (const SelftestSuite &suite : selftestSuites())
        keys.insert({std::string(selftestForm), std::string(suite.key)});
    for (const SnapshotTest &test : snapshotTests())
        for (const std::string_view key : test.keys)
            keys.insert({std::string(snapshotForm), std::string(key)});
    return keys;
}

// The table key a listed line names, or nothing when it names none. A snapshot value no key
// matches reaches the gallery; "control-event" reaches the default self-test, which ends early,
// so its row stands for no key of its own.
std::optional<TableKey> tableKeyOf(const Listed &line, std::string *fault)
{
    if (line.form == selftestForm) {
        if (&selftestSuiteFor(line.key) != &defaultSelftest())
            return TableKey{line.form, line.key};
    } else if (line.form == defaultSelftestForm) {
        if (line.key == defaultSelftest().key)
            return TableKey{std::string(selftestForm), line.key};
    } else if (line.form == snapshotForm) {
        const SnapshotTest &test = snapshotTestFor(line.key);
        return TableKey{line.form, &test == &settingsGallery() ? std::string(test.keys.front()) : line.key};
    } else if (line.form == controlEventForm) {
        if (line.status == "row" && &selftestSuiteFor(line.key) == &defaultSelftest())
            return std::nullopt;
    }
    *fault = "names a key the tables lack";
    return std::nullopt;
}

std::string describe(const Listed &line) { return line.status + " " + line.form + " \"" + line.key + "\""; }

// Whether this build has the suite a listed line names (the default self-test is built whole).
bool built(const Listed &line)
{
    if (line.form == snapshotForm)
        return snapshotTestFor(line.key).run != nullptr;
    if (line.form == defaultSelftestForm)
        return true;
    return selftestSuiteFor(line.key).run != nullptr;
}

TEST(SuiteCoverage, EveryKeyHasRowsOrIsNotRunOrPendingAndNoneIsInvented)
{
    const std::set<TableKey> keys = tableKeys();
    const TableKey gallery{std::string(snapshotForm), std::string(settingsGallery().keys.front())};
    std::map<TableKey, std::set<std::string>> statuses;
    std::vector<std::string> galleryRows;
    for (const Listed &line : driverListing()) {
        std::string fault;
        const std::optional<TableKey> key = tableKeyOf(line, &fault);
        EXPECT_TRUE(fault.empty()) << describe(line) << " " << fault;
        if (!key)
            continue;
        EXPECT_TRUE(keys.contains(*key)) << describe(line) << " names a key the tables lack";
        statuses[*key].insert(line.status);
        if (line.status == "row" && *key == gallery)
            galleryRows.push_back(line.key);
    }
    for (const TableKey &key : keys)
        EXPECT_EQ(statuses[key].size(), 1u)
            << key.first << " \"" << key.second << "\" must be exactly one of row, not-run or pending, not "
            << testing::PrintToString(statuses[key]);
    // One value stands for the gallery; a second is a key that was meant and mistyped.
    EXPECT_LE(galleryRows.size(), 1u)
        << "rows that reach the gallery: " << testing::PrintToString(galleryRows);
}

TEST(SuiteCoverage, PendingKeysNameTheirIssuesAndKeysNotRunTheirReasons)
{
    // "[S24c]", or "[S31]" for a series not filed yet; several for a row that waits on several.
    const std::regex tags(R"(\[[A-Z][0-9]+[a-z]?\]( \[[A-Z][0-9]+[a-z]?\])*)");
    for (const Listed &line : driverListing()) {
        if (line.status == "pending" || line.status == "held")
            EXPECT_TRUE(std::regex_match(line.what, tags)) << describe(line) << ": \"" << line.what << "\"";
        else if (line.status == "not-run")
            EXPECT_FALSE(line.what.empty()) << describe(line);
        else
            EXPECT_EQ(line.status, "row") << describe(line);
    }
}

TEST(SuiteCoverage, RowsRunBuiltSuitesAndPendingKeysWaitForSuitesNotBuilt)
{
    for (const Listed &line : driverListing()) {
        if (line.status == "row") {
            EXPECT_TRUE(built(line)) << describe(line) << ": this build lacks the suite it runs";
        } else if (line.status == "pending") {
            // A held key runs a suite built in part, by key; only a pending key's must be unbuilt.
            EXPECT_FALSE(built(line)) << describe(line) << ": its suite is built, so its row is due";
        }
    }
}

} // namespace
