/*
 * The category table of the configuration window and the visibility, label and title rules read
 * from it.
 */
#include "app/config/configuration_node.h"

#include <algorithm>
#include <array>

namespace app {

namespace {

struct CategoryRow {
    std::string_view path;
    bool available;
    std::string_view title; // empty: the label serves as the title
};

// Display order. "Window/Colours" follows "Window/Selection/Copy".
constexpr std::array<CategoryRow, 30> categoryTable{{
    {"Session", true, "Basic options for your session"},
    {"Session/Logging", true, "Options controlling session logging"},
    {"Terminal", true, "Options controlling the terminal emulation"},
    {"Terminal/Keyboard", true, "Options controlling the effects of keys"},
    {"Terminal/Bell", true, "Options controlling the terminal bell"},
    {"Terminal/Features", true, "Enabling and disabling advanced terminal features"},
    {"Window", true, "Options controlling the terminal window"},
    {"Window/Appearance", true, "Options controlling the terminal appearance"},
    {"Window/Behaviour", true, "Options controlling window behaviour"},
    {"Window/Translation", true, "Options controlling character set translation"},
    {"Window/Selection", true, "Options controlling selection and paste"},
    {"Window/Selection/Copy", true, "Options controlling copying from the terminal"},
    {"Window/Colours", true, "Options controlling use of colours"},
    {"Connection", true, "Options controlling network connections"},
    {"Connection/Data", true, "Data to send to the server"},
    {"Connection/Proxy", true, "Options controlling proxy connections"},
    {"Connection/Telnet", true, "Options controlling Telnet connections"},
    {"Connection/Rlogin", true, "Options controlling Rlogin connections"},
    {"Connection/SSH", true, "Options controlling SSH connections"},
    {"Connection/SSH/Kex", true, "Options controlling SSH key exchange"},
    {"Connection/SSH/Host keys", true, "Options controlling SSH host key verification"},
    {"Connection/SSH/Cipher", true, "Options controlling SSH encryption"},
    {"Connection/SSH/Auth", true, "Options controlling SSH authentication"},
    {"Connection/SSH/Auth/Credentials", true, "Credentials to authenticate with"},
    {"Connection/SSH/Auth/GSSAPI", false, ""},
    {"Connection/SSH/TTY", true, "Options controlling remote terminal allocation"},
    {"Connection/SSH/X11", false, ""},
    {"Connection/SSH/Tunnels", true, "Options controlling SSH port forwarding"},
    {"Connection/SSH/Bugs", false, ""},
    {"Connection/Serial", true, "Options controlling local serial lines"},
}};

std::string lastComponent(std::string_view path)
{
    const auto pieces = pathComponents(path);
    return pieces.empty() ? std::string() : pieces.back();
}

} // namespace

std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            pieces.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return pieces;
}

std::vector<std::string> ancestorPaths(std::string_view path)
{
    const auto pieces = pathComponents(path);
    std::vector<std::string> ancestors;
    std::string joined;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        joined += (i ? "/" : "") + pieces[i];
        ancestors.push_back(joined);
    }
    return ancestors;
}

bool categoryAvailable(const std::string &path, bool reconfiguring)
{
    if (!ConfigurationNode::isAvailable(path))
        return false;
    if (!reconfiguring)
        return true;
    return path == "Session" || path == "Session/Logging" || path == "Terminal" ||
           path.starts_with("Terminal/") || path == "Window" || path.starts_with("Window/");
}

std::string ConfigurationNode::label() const { return lastComponent(id); }

bool ConfigurationNode::hasChildren() const
{
    const std::string prefix = id + "/";
    return std::any_of(paths().begin(), paths().end(),
                       [&](const std::string &p) { return p.starts_with(prefix); });
}

int ConfigurationNode::depth() const { return static_cast<int>(pathComponents(id).size()) - 1; }

const std::vector<std::string> &ConfigurationNode::paths()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> list;
        for (const auto &row : categoryTable)
            list.emplace_back(row.path);
        return list;
    }();
    return all;
}

const std::set<std::string> &ConfigurationNode::availablePaths()
{
    static const std::set<std::string> available = [] {
        std::set<std::string> set;
        for (const auto &row : categoryTable)
            if (row.available)
                set.emplace(row.path);
        return set;
    }();
    return available;
}

const std::set<std::string> &ConfigurationNode::initiallyExpanded()
{
    static const std::set<std::string> expanded{"Session", "Terminal", "Window", "Connection"};
    return expanded;
}

std::vector<ConfigurationNode> ConfigurationNode::visible(const std::set<std::string> &expanded)
{
    std::vector<ConfigurationNode> rows;
    for (const auto &path : paths()) {
        const auto ancestors = ancestorPaths(path);
        if (std::all_of(ancestors.begin(), ancestors.end(),
                        [&](const std::string &a) { return expanded.count(a) > 0; }))
            rows.push_back(ConfigurationNode{path});
    }
    return rows;
}

std::string ConfigurationNode::title(const std::string &category)
{
    for (const auto &row : categoryTable)
        if (row.path == category && !row.title.empty())
            return std::string(row.title);
    const std::string label = lastComponent(category);
    return label.empty() ? std::string("Session") : label;
}

} // namespace app
