/*
 * What the key-tool scenarios share: the SSH Keys window they open and require, the wait for a
 * run of its model to end, the checks on a written private key (its text and its exact mode),
 * a public export read back through the key generator and an authorized-keys line's fields.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/keys/key_choices.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class KeyManagerController;
class KeyManagerModel;

namespace verification {

// The RSA key size a generation of another algorithm passes, which the generator leaves unused.
inline constexpr int unusedRsaBits = 4096;

// AppModel::showKeyManager(), then its controller; none throws kit::ProfileError(missing).
KeyManagerController &requireKeyManager(AppModel &model, std::string_view missing);

// Up to `wait.rounds` looks at busy(), sleeping one step after each busy look. Whether the
// model is idle at the end.
Task<bool> waitUntilIdle(const KeyManagerModel &keys, BoundedWait wait);

// The whole file as text (a regular file of at most 1 MiB). Throws as readKeyFiles does.
std::string readText(const std::filesystem::path &path);
// Its permission bits are exactly 0600. Throws std::filesystem::filesystem_error when its
// attributes cannot be read.
bool hasPrivateMode(const std::filesystem::path &path);

// Line feeds and carriage returns taken from both ends; spaces stay.
std::string_view trimLineBreaks(std::string_view text);

// The line split at spaces with empty pieces dropped.
std::vector<std::string_view> lineFields(std::string_view line);
// Its first two fields (type and key data) when it has three or more, else all of them.
std::vector<std::string_view> keyFields(std::string_view line);

// The call threw; what it threw is dropped.
template <typename Call>
bool refused(Call call)
{
    try {
        call();
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

// Blocking: `line` exported in `format` to `destination`, the file checked as a key source and
// read back with the generator's "-L". Whether that gives `line` again, trailing spaces
// included. The key tool's errors are thrown.
bool exportReadsBack(const std::filesystem::path &executable, std::string_view line,
                     kit::PublicKeyFormat format, const std::filesystem::path &destination);

} // namespace verification
} // namespace app
