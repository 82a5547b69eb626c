/*
 * ConfigurationNode: one category of the configuration window's tree, named by its slash path.
 * The fixed table of the 30 paths in display order, which 27 this build implements, and the title
 * of each is here, with the rule for which rows show under a set of expanded paths. The category
 * list (category_list.h), the panel dispatch and the model's category checks read it.
 */
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ConfigurationNode {
    std::string id; // the category path, components joined by "/"

    // The last component ("Host keys" for "Connection/SSH/Host keys").
    std::string label() const;
    // Some path of the table lies below this one.
    bool hasChildren() const;
    // Components less one: 0 for the top-level categories.
    int depth() const;

    static const std::vector<std::string> &paths();
    static const std::set<std::string> &availablePaths();
    static bool isAvailable(const std::string &path) { return availablePaths().count(path) > 0; }
    // What a new window starts with expanded.
    static const std::set<std::string> &initiallyExpanded();

    // The rows the list shows, in display order: a path is shown when each of its ancestors is
    // in `expanded` (a hidden ancestor does not matter as such).
    static std::vector<ConfigurationNode> visible(const std::set<std::string> &expanded);

    // The title bar text: the table's title, else the last component, else "Session".
    static std::string title(const std::string &category);

    friend bool operator==(const ConfigurationNode &, const ConfigurationNode &) = default;
};

// Whether a category can be chosen now: never outside availablePaths(); while a running session
// is being reconfigured only Session, Session/Logging and the Terminal and Window categories.
bool categoryAvailable(const std::string &path, bool reconfiguring);

// The path split at "/" with empty pieces dropped.
std::vector<std::string> pathComponents(std::string_view path);
// The proper ancestors of a path, outermost first: "Window/Selection/Copy" gives "Window" and
// "Window/Selection".
std::vector<std::string> ancestorPaths(std::string_view path);

} // namespace app
