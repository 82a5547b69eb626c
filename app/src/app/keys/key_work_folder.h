/*
 * KeyWorkFolder: the private folder in which KeyTool's generate and convert let the generator
 * write, beside the destination so that the final rename stays on one file system. It exists from
 * construction to destruction, and everything in it goes with it.
 */
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

class KeyWorkFolder {
public:
    // Makes ".tidewell-key-" and a fresh upper-case UUID, mode 0700, in the folder that holds
    // `destination` (an absolute path); missing parents are not made. Throws the platform's error.
    explicit KeyWorkFolder(const std::filesystem::path &destination);
    // Removes the folder and its contents; a failure to remove is ignored.
    ~KeyWorkFolder();
    KeyWorkFolder(const KeyWorkFolder &) = delete;
    KeyWorkFolder &operator=(const KeyWorkFolder &) = delete;

    // The path of a file inside.
    std::string file(std::string_view name) const;

private:
    std::filesystem::path path_;
};

} // namespace app
