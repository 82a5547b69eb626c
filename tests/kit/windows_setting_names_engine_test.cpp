/*
 * The Windows setting names the session import maps (windows_session_mapping.h) against the
 * engine's key table: each name, written into a session file of the engine's own settings store,
 * must reach exactly one engine key, of the type the import gives it (a boolean for the flag
 * names, an integer for the value names).
 */
#include "kit/windows/windows_session_mapping.h"

#include "kit_test_support.h"

#include "tidewell/internal/configuration.h"
#include "tidewell/internal/memory.h"
#include "tidewell/internal/storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using ConfPointer = std::unique_ptr<Conf, decltype(&conf_free)>;

constexpr char probeSession[] = "setting-name-probe";

// The engine's configuration loaded from a session file that holds `name`=`value` alone.
ConfPointer loadedWith(std::string_view name, int value)
{
    char *error = nullptr;
    settings_w *file = open_settings_w(probeSession, &error);
    if (!file) {
        ADD_FAILURE() << error;
        sfree(error);
        return {conf_new(), &conf_free};
    }
    write_setting_i(settings_w_writer(file), std::string(name).c_str(), value);
    if (char *failure = close_settings_w(file)) {
        ADD_FAILURE() << failure;
        sfree(failure);
    }
    ConfPointer conf(conf_new(), &conf_free);
    EXPECT_TRUE(load_settings(probeSession, conf.get())) << name;
    return conf;
}

// The boolean and integer keys whose values differ between two configurations.
std::set<int> differingKeys(Conf *a, Conf *b)
{
    std::set<int> keys;
    for (const ConfKeyInfo &row : conf_key_info) {
        // The loader gives the two unnamed custom keys no entry to read.
        if (row.subkey_type != CONF_TYPE_NONE || row.key == CONF_Unnamed110 || row.key == CONF_Unnamed111)
            continue;
        if ((row.value_type == CONF_TYPE_BOOL && conf_get_bool(a, row.key) != conf_get_bool(b, row.key)) ||
            (row.value_type == CONF_TYPE_INT && conf_get_int(a, row.key) != conf_get_int(b, row.key)))
            keys.insert(row.key);
    }
    return keys;
}

// The one key a stored `name` sets: the keys that differ from the defaults for any of a few
// values, which between them leave no key of either type at its default.
std::set<int> keysSetBy(std::string_view name, Conf *defaults)
{
    std::set<int> keys;
    for (int value : {0, 1, 2, 3, 5000, 250000})
        for (int key : differingKeys(defaults, loadedWith(name, value).get()))
            keys.insert(key);
    return keys;
}

TEST(WindowsSettingNames, EachNamesOneEngineKeyOfTheTypeTheImportGivesIt)
{
    kit_test::TemporaryFolder storage;
    kit_test::StorageRoot root(storage.path());
    ConfPointer defaults(conf_new(), &conf_free);
    load_settings("no-such-session", defaults.get());

    std::vector<std::pair<std::string_view, ConfType>> names;
    for (const auto &[name, flag] : kit::WindowsSessionMapping::flags)
        names.emplace_back(name, CONF_TYPE_BOOL);
    for (const kit::WindowsSessionMapping::ValueEntry &entry : kit::WindowsSessionMapping::values)
        names.emplace_back(entry.windowsName, CONF_TYPE_INT);
    for (const auto &[name, type] : names) {
        const std::set<int> keys = keysSetBy(name, defaults.get());
        ASSERT_EQ(keys.size(), 1u) << name << " sets " << keys.size() << " engine keys";
        EXPECT_EQ(int(conf_key_info[*keys.begin()].value_type), int(type)) << name;
    }
}

} // namespace
