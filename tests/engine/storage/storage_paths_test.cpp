/*
 * Where the helper storage lives: the storage-root matrix over ZIVADURO, HOME, XDG_CONFIG_HOME
 * and what exists on disk, the per-item override variables, and session-name escaping.
 */
#include "storage/storage_paths.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include "storage_fixture.h"

namespace storage_test {
namespace {

struct RootCase {
    const char *what;
    const char *zivaduro; /* null: unset */
    const char *xdg; /* relative to the temporary folder; null: unset */
    std::vector<const char *> exists; /* made as folders, relative to the temporary folder */
    const char *dangling_link; /* made as a link to nowhere, or null */
    const char *expected; /* relative to the temporary folder, or absolute */
};

class StorageRoot : public StorageTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(StorageRoot, Resolves)
{
    const RootCase &c = GetParam();
    /* The older candidates past HOME's must not decide these cases. */
    const struct passwd *pw = getpwuid(getuid());
    ASSERT_FALSE(pw && fs::exists(fs::path(pw->pw_dir) / ".morva"));
    ASSERT_FALSE(fs::exists("/.morva"));

    unsetenv("ZIVADURO");
    if (c.zivaduro)
        setenv("ZIVADURO", c.zivaduro, 1);
    setenv("HOME", (tmp_ / "home").c_str(), 1);
    if (c.xdg)
        setenv("XDG_CONFIG_HOME", *c.xdg ? (tmp_ / c.xdg).c_str() : "", 1);
    for (const char *dir : c.exists)
        fs::create_directories(tmp_ / dir);
    if (c.dangling_link) {
        fs::create_directories((tmp_ / c.dangling_link).parent_path());
        fs::create_symlink(tmp_ / "nowhere", tmp_ / c.dangling_link);
    }
    const std::string expected =
        c.expected[0] == '/' || !*c.expected ? c.expected : (tmp_ / c.expected).string();
    EXPECT_EQ(itemPath(StorageItem::Root), expected);
}

const RootCase root_cases[] = {
    {"ZIVADURO wins over everything", "/x/y", "", {"home/.config/morva", "home/.morva"}, nullptr, "/x/y"},
    {"ZIVADURO set but empty is still used", "", nullptr, {"home/.morva"}, nullptr, ""},
    {"nothing on disk starts in the older place", nullptr, "", {}, nullptr, "home/.morva"},
    {"the configuration folder once it exists",
     nullptr,
     "",
     {"home/.config/morva"},
     nullptr,
     "home/.config/morva"},
    {"the configuration folder beats an older one",
     nullptr,
     nullptr,
     {"home/.config/morva", "home/.morva"},
     nullptr,
     "home/.config/morva"},
    {"XDG_CONFIG_HOME names the configuration folder",
     nullptr,
     "xdg",
     {"xdg/morva", "home/.morva"},
     nullptr,
     "xdg/morva"},
    {"with XDG_CONFIG_HOME set, ~/.config/morva is not a candidate",
     nullptr,
     "xdg",
     {"home/.config/morva"},
     nullptr,
     "home/.morva"},
    {"an existing older folder", nullptr, "", {"home/.morva"}, nullptr, "home/.morva"},
    {"any kind of entry exists, a dangling link too",
     nullptr,
     nullptr,
     {},
     "home/.config/morva",
     "home/.config/morva"},
};

INSTANTIATE_TEST_SUITE_P(Matrix, StorageRoot, ::testing::ValuesIn(root_cases));

using StoragePaths = StorageTest;

TEST_F(StoragePaths, ItemsSitBelowTheRoot)
{
    const std::string root = root_.string();
    EXPECT_EQ(itemPath(StorageItem::HostKeys), root + "/sshhostkeys");
    EXPECT_EQ(itemPath(StorageItem::HostKeysRewrite), root + "/sshhostkeys.tmp");
    EXPECT_EQ(itemPath(StorageItem::HostKeysLock), root + "/sshhostkeys.lock");
    EXPECT_EQ(itemPath(StorageItem::RandomSeed), root + "/randomseed");
    EXPECT_EQ(itemPath(StorageItem::SessionsDir), root + "/sessions");
    EXPECT_EQ(itemPath(StorageItem::Session, "web 1"), root + "/sessions/web%201");
    EXPECT_EQ(itemPath(StorageItem::HostCADir), root + "/sshhostcas");
    EXPECT_EQ(itemPath(StorageItem::HostCA, "My CA"), root + "/sshhostcas/My%20CA");
}

TEST_F(StoragePaths, OverridesAreWholePathsEvenWhenEmpty)
{
    setenv("MORVASSHHOSTKEYS", "/elsewhere/keys", 1);
    setenv("MORVASESSIONS", "/s", 1);
    setenv("MORVASSHHOSTCAS", "", 1);
    setenv("MORVARANDOMSEED", "/seed", 1);
    EXPECT_EQ(itemPath(StorageItem::HostKeys), "/elsewhere/keys");
    EXPECT_EQ(itemPath(StorageItem::HostKeysRewrite), "/elsewhere/keys.tmp");
    EXPECT_EQ(itemPath(StorageItem::HostKeysLock), "/elsewhere/keys.lock");
    EXPECT_EQ(itemPath(StorageItem::Session, nullptr), "/s/Default%20Settings");
    EXPECT_EQ(itemPath(StorageItem::HostCADir), "");
    EXPECT_EQ(itemPath(StorageItem::HostCA, "a"), "/a");
    EXPECT_EQ(itemPath(StorageItem::RandomSeed), "/seed");
}

TEST(SessionNameEscaping, EscapesAllButTheSafeBytes)
{
    const struct {
        const char *name;
        const char *stored;
    } cases[] = {
        {nullptr, "Default%20Settings"},
        {"", "Default%20Settings"},
        {"Default Settings", "Default%20Settings"},
        {"Az09+-.@_", "Az09+-.@_"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"~x", "%7Ex"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"tab\there\x7f", "tab%09here%7F"},
    };
    for (const auto &c : cases) {
        strbuf *out = strbuf_new();
        make_session_filename(c.name, out);
        EXPECT_STREQ(out->text, c.stored) << (c.name ? c.name : "(null)");
        strbuf_free(out);
    }
}

} // namespace
} // namespace storage_test
