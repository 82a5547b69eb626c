/*
 * The category table and its rules: the 30 paths with labels, depth, availability and titles,
 * the rows shown for a set of expanded paths, and the ancestors a chosen category expands.
 */
#include "app/config/configuration_node.h"

#include <gtest/gtest.h>

namespace {

using app::ConfigurationNode;

struct NodeRow {
    const char *path;
    const char *label;
    int depth;
    bool available;
    const char *title;
};

const NodeRow table[] = {
    {"Session", "Session", 0, true, "Basic options for your session"},
    {"Session/Logging", "Logging", 1, true, "Options controlling session logging"},
    {"Terminal", "Terminal", 0, true, "Options controlling the terminal emulation"},
    {"Terminal/Keyboard", "Keyboard", 1, true, "Options controlling the effects of keys"},
    {"Terminal/Bell", "Bell", 1, true, "Options controlling the terminal bell"},
    {"Terminal/Features", "Features", 1, true, "Enabling and disabling advanced terminal features"},
    {"Window", "Window", 0, true, "Options controlling the terminal window"},
    {"Window/Appearance", "Appearance", 1, true, "Options controlling the terminal appearance"},
    {"Window/Behaviour", "Behaviour", 1, true, "Options controlling window behaviour"},
    {"Window/Translation", "Translation", 1, true, "Options controlling character set translation"},
    {"Window/Selection", "Selection", 1, true, "Options controlling selection and paste"},
    {"Window/Selection/Copy", "Copy", 2, true, "Options controlling copying from the terminal"},
    {"Window/Colours", "Colours", 1, true, "Options controlling use of colours"},
    {"Connection", "Connection", 0, true, "Options controlling network connections"},
    {"Connection/Data", "Data", 1, true, "Data to send to the server"},
    {"Connection/Proxy", "Proxy", 1, true, "Options controlling proxy connections"},
    {"Connection/Telnet", "Telnet", 1, true, "Options controlling Telnet connections"},
    {"Connection/Rlogin", "Rlogin", 1, true, "Options controlling Rlogin connections"},
    {"Connection/SSH", "SSH", 1, true, "Options controlling SSH connections"},
    {"Connection/SSH/Kex", "Kex", 2, true, "Options controlling SSH key exchange"},
    {"Connection/SSH/Host keys", "Host keys", 2, true, "Options controlling SSH host key verification"},
    {"Connection/SSH/Cipher", "Cipher", 2, true, "Options controlling SSH encryption"},
    {"Connection/SSH/Auth", "Auth", 2, true, "Options controlling SSH authentication"},
    {"Connection/SSH/Auth/Credentials", "Credentials", 3, true, "Credentials to authenticate with"},
    {"Connection/SSH/Auth/GSSAPI", "GSSAPI", 3, false, "GSSAPI"},
    {"Connection/SSH/TTY", "TTY", 2, true, "Options controlling remote terminal allocation"},
    {"Connection/SSH/X11", "X11", 2, false, "X11"},
    {"Connection/SSH/Tunnels", "Tunnels", 2, true, "Options controlling SSH port forwarding"},
    {"Connection/SSH/Bugs", "Bugs", 2, false, "Bugs"},
    {"Connection/Serial", "Serial", 1, true, "Options controlling local serial lines"},
};

std::vector<std::string> idsOf(const std::vector<ConfigurationNode> &nodes)
{
    std::vector<std::string> ids;
    for (const auto &n : nodes)
        ids.push_back(n.id);
    return ids;
}

TEST(ConfigurationNode, TheThirtyCategoriesInDisplayOrder)
{
    ASSERT_EQ(ConfigurationNode::paths().size(), std::size(table));
    EXPECT_EQ(ConfigurationNode::availablePaths().size(), 27u);
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const NodeRow &row = table[i];
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ConfigurationNode::paths()[i], row.path);
        const ConfigurationNode node{row.path};
        EXPECT_EQ(node.label(), row.label);
        EXPECT_EQ(node.depth(), row.depth);
        EXPECT_EQ(ConfigurationNode::isAvailable(row.path), row.available);
        EXPECT_EQ(ConfigurationNode::title(row.path), row.title);
    }
}

TEST(ConfigurationNode, ExactlySevenNodesHaveChildren)
{
    std::vector<std::string> parents;
    for (const auto &path : ConfigurationNode::paths())
        if (ConfigurationNode{path}.hasChildren())
            parents.push_back(path);
    EXPECT_EQ(parents, (std::vector<std::string>{"Session", "Terminal", "Window", "Window/Selection",
                                                 "Connection", "Connection/SSH", "Connection/SSH/Auth"}));
}

TEST(ConfigurationNode, InitialRowsAreTheNineteenBelowTheTopLevel)
{
    const std::vector<std::string> expected = {
        "Session",
        "Session/Logging",
        "Terminal",
        "Terminal/Keyboard",
        "Terminal/Bell",
        "Terminal/Features",
        "Window",
        "Window/Appearance",
        "Window/Behaviour",
        "Window/Translation",
        "Window/Selection",
        "Window/Colours",
        "Connection",
        "Connection/Data",
        "Connection/Proxy",
        "Connection/Telnet",
        "Connection/Rlogin",
        "Connection/SSH",
        "Connection/Serial",
    };
    EXPECT_EQ(idsOf(ConfigurationNode::visible(ConfigurationNode::initiallyExpanded())), expected);
}

TEST(ConfigurationNode, VisibleRowsFollowEveryAncestor)
{
    struct Case {
        std::set<std::string> expanded;
        std::size_t rows;
    };
    const Case cases[] = {
        {{}, 4},
        {{"Connection/SSH", "Window/Selection", "Connection/SSH/Auth"}, 4}, // parents collapsed
        {{"Window", "Window/Selection", "Connection", "Connection/SSH", "Connection/SSH/Auth", "Session",
          "Terminal"},
         30},
        {{"Window", "Window/Selection"}, 4 + 5 + 1},
        {{"Connection", "Connection/SSH"}, 4 + 6 + 8},
        {{"Connection", "Connection/SSH", "Connection/SSH/Auth"}, 4 + 6 + 8 + 2},
        {{"Nowhere", "Session/Logging", ""}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expanded));
        EXPECT_EQ(ConfigurationNode::visible(c.expanded).size(), c.rows);
    }

    auto expanded = ConfigurationNode::initiallyExpanded();
    expanded.insert("Connection/SSH");
    const auto rows = idsOf(ConfigurationNode::visible(expanded));
    const auto ssh = std::find(rows.begin(), rows.end(), "Connection/SSH");
    ASSERT_NE(ssh, rows.end());
    EXPECT_EQ(
        std::vector<std::string>(ssh + 1, rows.end()),
        (std::vector<std::string>{"Connection/SSH/Kex", "Connection/SSH/Host keys", "Connection/SSH/Cipher",
                                  "Connection/SSH/Auth", "Connection/SSH/TTY", "Connection/SSH/X11",
                                  "Connection/SSH/Tunnels", "Connection/SSH/Bugs", "Connection/Serial"}));
}

TEST(ConfigurationNode, TitlesOfCategoriesOutsideTheTable)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "Session"},
        {"///", "Session"},
        {"Connection/SSH/X11", "X11"},
        {"Some/Other/Thing", "Thing"},
        {"session", "session"}, // comparisons are case-sensitive
        {"Window/Colours/", "Colours"},
    };
    for (const auto &[category, title] : cases)
        EXPECT_EQ(ConfigurationNode::title(category), title) << category;
}

TEST(ConfigurationNode, AncestorsOfAPath)
{
    EXPECT_EQ(app::ancestorPaths("Connection/SSH/Auth/Credentials"),
              (std::vector<std::string>{"Connection", "Connection/SSH", "Connection/SSH/Auth"}));
    EXPECT_TRUE(app::ancestorPaths("Terminal").empty());
    EXPECT_TRUE(app::ancestorPaths("").empty());
    EXPECT_EQ(app::ancestorPaths("/Window//Selection/Copy/"),
              (std::vector<std::string>{"Window", "Window/Selection"}));
}

TEST(ConfigurationNode, CategoriesChoosableWhileReconfiguring)
{
    std::vector<std::string> choosable;
    for (const auto &path : ConfigurationNode::paths()) {
        EXPECT_EQ(app::categoryAvailable(path, false), ConfigurationNode::isAvailable(path)) << path;
        if (app::categoryAvailable(path, true))
            choosable.push_back(path);
    }
    EXPECT_EQ(choosable,
              (std::vector<std::string>{"Session", "Session/Logging", "Terminal", "Terminal/Keyboard",
                                        "Terminal/Bell", "Terminal/Features", "Window", "Window/Appearance",
                                        "Window/Behaviour", "Window/Translation", "Window/Selection",
                                        "Window/Selection/Copy", "Window/Colours"}));
    EXPECT_FALSE(app::categoryAvailable("Terminal/Other", true)); // outside the table
    EXPECT_FALSE(app::categoryAvailable("", false));
}

} // namespace
