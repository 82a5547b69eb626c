/*
 * The launch's helper interface, child environment and line modes, as pure functions: which
 * variables an inherited environment keeps, which the launch flags set, the transport line
 * that carries the session's local modes, and the sorted order the child receives.
 */
#include "app/session/launch_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app::Environment;
using app::HelperInterface;
using app::LaunchRequest;

// An application environment holding every variable a launch may replace or remove.
const Environment inherited = {
    {"PATH", "/usr/bin"},
    {"TIDEWELL_NATIVE_REKEY", "1"},
    {"TIDEWELL_NATIVE_SERIAL", "1"},
    {"TIDEWELL_EVENT_FD", "9"},
    {"TIDEWELL_NATIVE_HOSTKEYS", "1"},
    {"TIDEWELL_NATIVE_AUTH", "1"},
    {"TIDEWELL_NATIVE_WARNINGS", "1"},
    {"TIDEWELL_TRANSPORT_OPTIONS", "stale"},
    {"MORVASSHHOSTKEYS", "/x/keys"},
    {"MORVASSHHOSTCAS", "/x/cas"},
    {"MORVASESSIONS", "/x/sessions"},
    {"MORVARANDOMSEED", "/x/seed"},
    {"SSH_AUTH_SOCK", "/run/agent"},
    {"SSH_AGENT_PID", "42"},
    {"TERM", "dumb"},
};

using Flag = bool app::LaunchFlags::*;

LaunchRequest request(std::initializer_list<Flag> on)
{
    LaunchRequest r;
    for (Flag flag : on)
        r.flags.*flag = true;
    r.path = "/usr/libexec/kestrune/trelk";
    r.storageDirectory = "/home/u/.local/share/kestrune/Morva";
    return r;
}

kit::TerminalOptions localModes(std::int64_t echo, std::int64_t edit)
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::localecho, echo);
    options.setValue(kit::TerminalValue::localedit, edit);
    return options;
}

// The entries as a map again, after checking that they come sorted by key with unique keys.
Environment build(const Environment &base, const LaunchRequest &r, const kit::TerminalOptions &options = {},
                  std::optional<int> fd = std::nullopt)
{
    const HelperInterface helper = HelperInterface::plan(r, options);
    const std::vector<std::string> entries = app::childEnvironment(base, r, helper, fd);
    Environment result;
    std::string previousKey;
    for (const std::string &entry : entries) {
        const std::size_t equals = entry.find('=');
        EXPECT_NE(equals, std::string::npos) << entry;
        const std::string key = entry.substr(0, equals);
        EXPECT_LT(previousKey, key) << "not sorted or repeated at " << entry;
        previousKey = key;
        result[key] = entry.substr(equals + 1);
    }
    return result;
}

std::vector<std::string> keysStartingWith(const Environment &environment, std::string_view prefix)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : environment)
        if (key.starts_with(prefix))
            keys.push_back(key + "=" + value);
    return keys;
}

TEST(LaunchEnvironment, LocalShellGetsTerminalVariablesAndNoHelperInterface)
{
    const LaunchRequest r = request({});
    const kit::TerminalOptions options = localModes(0, 1);
    const HelperInterface helper = HelperInterface::plan(r, options);
    EXPECT_FALSE(helper.wantsChannel);
    EXPECT_FALSE(helper.transportLine);
    EXPECT_FALSE(helper.connectionProxy);

    const Environment env = build(inherited, r, options);
    EXPECT_TRUE(keysStartingWith(env, "TIDEWELL_").empty());
    EXPECT_EQ(env.at("TERM"), "xterm-256color");
    EXPECT_EQ(env.at("COLORTERM"), "truecolor");
    EXPECT_EQ(env.at("ZIVADURO"), "/home/u/.local/share/kestrune/Morva");
    EXPECT_EQ(env.at("LC_CTYPE"), "C.UTF-8");
    EXPECT_EQ(env.at("PATH"), "/usr/bin");
    // Without native host keys the suite's own item paths and the inherited agent stay.
    EXPECT_EQ(env.at("MORVASSHHOSTKEYS"), "/x/keys");
    EXPECT_EQ(env.at("SSH_AUTH_SOCK"), "/run/agent");
    EXPECT_EQ(env.at("SSH_AGENT_PID"), "42");
    EXPECT_FALSE(env.contains("HISTFILE"));

    EXPECT_EQ(app::lineModes(helper.wantsChannel, options), (app::LineModes{0, 1}));
}

TEST(LaunchEnvironment, InheritedLocaleStaysAndSelfVerificationHidesHistory)
{
    Environment base = inherited;
    base["LC_CTYPE"] = "de_DE.UTF-8";
    base["APP_STORE"] = "/tmp/store.json";
    const Environment env = build(base, request({}));
    EXPECT_EQ(env.at("LC_CTYPE"), "de_DE.UTF-8");
    EXPECT_EQ(env.at("HISTFILE"), "/dev/null");
}

TEST(LaunchEnvironment, NativeSerialAloneGetsAChannelAndLeavesTheOverridesAlone)
{
    LaunchRequest r = request({&app::LaunchFlags::nativeSerial});
    r.transportOverrides.localEcho = 1;
    const kit::TerminalOptions options = localModes(0, 0);
    const HelperInterface helper = HelperInterface::plan(r, options);
    EXPECT_TRUE(helper.wantsChannel);
    ASSERT_TRUE(helper.transportLine);
    const auto decoded = kit::TransportOverrides::decode(*helper.transportLine);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->localEcho, 1);
    EXPECT_FALSE(decoded->localEdit);

    const Environment env = build(inherited, r, options, 7);
    EXPECT_EQ(keysStartingWith(env, "TIDEWELL_"),
              (std::vector<std::string>{"TIDEWELL_EVENT_FD=7", "TIDEWELL_NATIVE_SERIAL=1",
                                        "TIDEWELL_TRANSPORT_OPTIONS=" + *helper.transportLine}));
    EXPECT_EQ(app::lineModes(helper.wantsChannel, options), (app::LineModes{2, 2}));
}

TEST(LaunchEnvironment, NativeHostKeysCarryLocalModesAndDropTheSuitesItemPaths)
{
    const LaunchRequest r =
        request({&app::LaunchFlags::nativeRekey, &app::LaunchFlags::nativeHostKeys,
                 &app::LaunchFlags::nativeAuthentication, &app::LaunchFlags::nativeWarnings});
    const HelperInterface helper = HelperInterface::plan(r, localModes(1, 2));
    ASSERT_TRUE(helper.transportLine);
    const auto decoded = kit::TransportOverrides::decode(*helper.transportLine);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->localEcho, 1);
    EXPECT_EQ(decoded->localEdit, 2);

    const Environment env = build(inherited, r, localModes(1, 2), 5);
    EXPECT_EQ(keysStartingWith(env, "TIDEWELL_"),
              (std::vector<std::string>{"TIDEWELL_EVENT_FD=5", "TIDEWELL_NATIVE_AUTH=1",
                                        "TIDEWELL_NATIVE_HOSTKEYS=1", "TIDEWELL_NATIVE_REKEY=1",
                                        "TIDEWELL_NATIVE_WARNINGS=1",
                                        "TIDEWELL_TRANSPORT_OPTIONS=" + *helper.transportLine}));
    EXPECT_TRUE(keysStartingWith(env, "MORVA").empty());
}

TEST(LaunchEnvironment, AutomaticLocalModesAddNothingToTheTransportLine)
{
    const LaunchRequest r = request({&app::LaunchFlags::collectEvents});
    const HelperInterface helper = HelperInterface::plan(r, localModes(2, 2));
    EXPECT_TRUE(helper.wantsChannel);
    EXPECT_FALSE(helper.transportLine);
    EXPECT_EQ(keysStartingWith(build(inherited, r, localModes(2, 2), 4), "TIDEWELL_"),
              (std::vector<std::string>{"TIDEWELL_EVENT_FD=4"}));
}

TEST(LaunchEnvironment, TransportOverridesAloneAskForAChannel)
{
    LaunchRequest r = request({});
    r.transportOverrides.compression = true;
    const HelperInterface helper = HelperInterface::plan(r, {});
    EXPECT_TRUE(helper.wantsChannel);
    EXPECT_TRUE(helper.transportLine);
}

TEST(LaunchEnvironment, ProxiesThatPromptForCredentialsBecomeTheConnectionProxy)
{
    struct Case {
        kit::ProxyMethod method;
        bool connectionProxy;
    };
    for (const Case &c : {Case{kit::ProxyMethod::http, true}, Case{kit::ProxyMethod::socks5, true},
                          Case{kit::ProxyMethod::sshJump, true}, Case{kit::ProxyMethod::socks4, false},
                          Case{kit::ProxyMethod::none, false}}) {
        SCOPED_TRACE(std::string(kit::rawValue(c.method)));
        LaunchRequest r = request({});
        kit::ProxyOptions proxy;
        proxy.method = c.method;
        proxy.host = "proxy.example";
        proxy.port = 1080;
        if (c.method == kit::ProxyMethod::sshJump)
            proxy.jumpUsername = "jump";
        r.transportOverrides.proxy = proxy;
        const HelperInterface helper = HelperInterface::plan(r, {});
        EXPECT_EQ(helper.connectionProxy.has_value(), c.connectionProxy);
        const Environment env = build(inherited, r, {}, 3);
        EXPECT_EQ(env.contains("TIDEWELL_NATIVE_AUTH"), c.connectionProxy);
    }
}

TEST(LaunchEnvironment, AnAgentSocketReplacesTheInheritedAgent)
{
    LaunchRequest r = request({});
    r.agentSocket = "/tmp/kestrune-agent/agent.sock";
    const Environment env = build(inherited, r);
    EXPECT_EQ(env.at("SSH_AUTH_SOCK"), "/tmp/kestrune-agent/agent.sock");
    EXPECT_FALSE(env.contains("SSH_AGENT_PID"));
}

TEST(LaunchEnvironment, ProcessEnvironmentSplitsEachEntryAtItsFirstEqualsSign)
{
    setenv("KESTRUNE_LAUNCH_TEST", "a=b", 1);
    const Environment env = app::processEnvironment();
    EXPECT_EQ(env.at("KESTRUNE_LAUNCH_TEST"), "a=b");
    unsetenv("KESTRUNE_LAUNCH_TEST");
}

} // namespace
