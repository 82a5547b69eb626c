/*
 * Binding lenses: a part read from the whole record and written back inside the complete
 * record, so the record's owner sees one whole write per change.
 */
#include "app/settings/binding.h"

#include "kit/records/connection_options.h"

#include <gtest/gtest.h>

namespace {

TEST(Binding, FieldsAndLensesWriteTheCompleteRecord)
{
    kit::ConnectionOptions stored;
    stored.terminalType = "vt220";
    int writes = 0;
    const app::Binding<kit::ConnectionOptions> options{
        [&] { return stored; }, [&](const kit::ConnectionOptions &o) { stored = o, ++writes; }};

    const auto keepalive = options.field(&kit::ConnectionOptions::keepaliveSeconds);
    EXPECT_EQ(keepalive.get(), std::nullopt);
    keepalive.set(30);
    EXPECT_EQ(stored.keepaliveSeconds, 30);
    EXPECT_EQ(stored.terminalType, "vt220"); // the rest of the record is kept
    EXPECT_EQ(writes, 1);

    // A lens over a part that needs conversion, here a nested member.
    const auto proxyHost = options.lens<std::string>(
        [](const kit::ConnectionOptions &o) { return o.proxy ? o.proxy->host : std::string(); },
        [](kit::ConnectionOptions &o, const std::string &host) {
            o.proxy = o.proxy.value_or(kit::ProxyOptions{});
            o.proxy->host = host;
        });
    proxyHost.set("relay");
    EXPECT_EQ(proxyHost.get(), "relay");
    EXPECT_EQ(stored.keepaliveSeconds, 30);
    EXPECT_EQ(writes, 2);

    auto held = app::Binding<int>::held(3);
    held.set(held.get() + 1);
    EXPECT_EQ(held.get(), 4);
}

} // namespace
