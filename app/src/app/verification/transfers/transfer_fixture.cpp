/*
 * readTransferFixture (transfer_fixture.h): the variable, the file read strictly, then the
 * rule's path checks in their order.
 */
#include "app/verification/transfers/transfer_fixture.h"

#include "app/application/app_model.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/private_path.h"

#include "kit/base/profile_error.h"

#include <algorithm>
#include <cstdlib>

namespace app::verification {

namespace {

bool declares(const FixtureRule &rule, FixtureKey key)
{
    return std::find(rule.keys.begin(), rule.keys.end(), key) != rule.keys.end();
}

// Inside the fixture folder, which is itself a plain path below the root (not the root).
bool insideFolder(const TransferFixture &fixture, const std::string &path)
{
    return isPrivatePath(fixture.folder) && path.starts_with(fixture.folder + "/") && isPrivatePath(path);
}

bool passes(FixturePathCheck check, const TransferFixture &fixture)
{
    switch (check) {
    case FixturePathCheck::root: return fixture.root == fixture.folder && isPrivatePath(fixture.root);
    case FixturePathCheck::key: return insideFolder(fixture, fixture.privateKeyPath);
    case FixturePathCheck::dataFolder:
        return fixture.dataFolder.native().starts_with(temporaryRootPrefix) &&
               isPrivatePath(fixture.dataFolder.native());
    }
    return false;
}

} // namespace

std::filesystem::path TransferFixture::path(std::string_view name) const
{
    return std::filesystem::path(folder) / std::filesystem::path(std::string(name));
}

TransferFixture readTransferFixture(const FixtureRule &rule, const std::optional<std::string> &variable,
                                    const std::filesystem::path &dataFolder, bool isTestRun)
{
    if (!variable || !variable->starts_with(rule.prefix) || !isPrivatePath(*variable) ||
        (rule.requiresTestRun && !isTestRun))
        throw kit::ProfileError(std::string(rule.missing));
    const FixtureFile file = FixtureFile::read(*variable, connectionFixtureLimit);
    const kit::JsonObject fields = file.fields();
    TransferFixture fixture;
    fixture.folder = variable->substr(0, variable->rfind('/'));
    fixture.port = fields.required<std::int64_t>("port");
    if (declares(rule, FixtureKey::privateKeyPath))
        fixture.privateKeyPath = fields.required<std::string>("privateKeyPath");
    if (declares(rule, FixtureKey::root))
        fixture.root = fields.required<std::string>("root");
    if (declares(rule, FixtureKey::password))
        fixture.password = fields.required<std::string>("password");
    fixture.dataFolder = dataFolder;
    for (const FixturePathCheck check : rule.checks)
        if (!passes(check, fixture))
            throw kit::ProfileError(std::string(rule.notPrivate));
    return fixture;
}

TransferFixture readTransferFixture(const FixtureRule &rule, const AppModel &model)
{
    const char *value = std::getenv(connectionFixtureVariable);
    return readTransferFixture(rule, value ? std::optional<std::string>(value) : std::nullopt,
                               model.dataFolder(), model.isTest());
}

} // namespace app::verification
