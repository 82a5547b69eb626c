/*
 * The SSH algorithm group ids live in three tables across two processes: the model's orders
 * (what a profile stores and the settings pages list), the engine's preference lists (what a
 * stored settings file reads) and the SSH library's group table (what trelk offers). A group
 * added to one table only would be dropped silently on the way to the peer; this ties them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kit/records/ssh_algorithm_orders.h"
#include "ssh/transport/algorithm_order.h"
#include "tidewell/internal/configuration.h"

namespace {

// Groups the model offers that this build of the SSH library cannot run.
const std::set<std::string> lackedByThisBuild = {"ntru-curve25519", "mlkem-curve25519", "mlkem-nist"};

struct Family {
    const char *name;
    const kit::SSHAlgorithmOrder &model;
    const PrefList &engine;
    ssh::AlgorithmFamily library;
};

const Family families[] = {
    {"cipher", kit::SSHCipherOrder, cipher_prefs, ssh::AlgorithmFamily::cipher},
    {"host key", kit::SSHHostKeyOrder, hostkey_prefs, ssh::AlgorithmFamily::hostKey},
    {"key exchange", kit::SSHKexOrder, kex_prefs, ssh::AlgorithmFamily::kex},
};

// The engine's names in stock order: its algorithm numbers are the stock positions.
std::vector<std::string> engineStockOrder(const PrefList &list)
{
    std::vector<const PrefName *> byId;
    for (size_t i = 0; i < list.count; ++i)
        byId.push_back(&list.names[i]);
    std::sort(byId.begin(), byId.end(), [](auto *a, auto *b) { return a->id < b->id; });
    std::vector<std::string> names;
    for (auto *entry : byId)
        names.emplace_back(entry->name);
    return names;
}

TEST(SshAlgorithmGroups, TheModelAndTheEngineListTheSameGroupsInTheSameStockOrder)
{
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        EXPECT_EQ(family.model.identifiers(), engineStockOrder(family.engine));
    }
}

TEST(SshAlgorithmGroups, EveryModelGroupReachesTheLibraryOrIsNamedAsLacking)
{
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        for (const std::string &id : family.model.identifiers()) {
            if (id == kit::sshWarningMarker)
                continue;
            // "des" maps to names only when single DES is allowed.
            ssh::BuiltOrder built = ssh::buildOrder(family.library, {id}, {.singleDes = true});
            if (lackedByThisBuild.count(id)) {
                EXPECT_EQ(built.unavailable, std::vector<std::string>{id});
                continue;
            }
            EXPECT_TRUE(built.unavailable.empty()) << id << " is not in the library's group table";
            EXPECT_FALSE(built.order.names.empty()) << id << " gives no algorithm names";
        }
    }
}

TEST(SshAlgorithmGroups, TheLibraryDefaultFollowsTheModelStockOrder)
{
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        ssh::AlgorithmOrder fromModel = ssh::buildOrder(family.library, family.model.identifiers()).order;
        ssh::AlgorithmOrder libraryDefault = ssh::defaultOrder(family.library);
        EXPECT_EQ(fromModel.names, libraryDefault.names);
        EXPECT_EQ(fromModel.warnFrom, libraryDefault.warnFrom);
    }
}

} // namespace
