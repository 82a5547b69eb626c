/*
 * The key-tool scenarios' shared steps (key_tool_steps.h).
 */
#include "app/verification/agent/key_tool_steps.h"

#include "app/application/app_model.h"
#include "app/keys/key_manager_controller.h"
#include "app/keys/key_tool.h"
#include "app/verification/agent/agent_fixture_files.h"
#include "app/verification/core/require.h"

#include <algorithm>

namespace app::verification {

namespace fs = std::filesystem;

KeyManagerController &requireKeyManager(AppModel &model, std::string_view missing)
{
    model.showKeyManager();
    KeyManagerController *controller = model.keyManagerController();
    require(controller != nullptr, missing);
    return *controller;
}

Task<bool> waitUntilIdle(const KeyManagerModel &keys, BoundedWait wait)
{
    Task<bool> idle = waitBounded(wait, [&keys] { return !keys.busy(); });
    co_return co_await idle;
}

std::string readText(const fs::path &path) { return readKeyFiles({path}).front(); }

bool hasPrivateMode(const fs::path &path)
{
    return (fs::status(path).permissions() & fs::perms::mask) ==
           (fs::perms::owner_read | fs::perms::owner_write);
}

std::string_view trimLineBreaks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of("\r\n") - first + 1);
}

std::vector<std::string_view> lineFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::vector<std::string_view> keyFields(std::string_view line)
{
    std::vector<std::string_view> fields = lineFields(line);
    if (fields.size() >= 3)
        fields.resize(2);
    return fields;
}

bool exportReadsBack(const fs::path &executable, std::string_view line, kit::PublicKeyFormat format,
                     const fs::path &destination)
{
    KeyTool::exportPublicKey(executable, line, format, destination);
    KeyTool::validateSource(destination);
    const std::string listed = KeyTool::run(executable, {generatorPath(destination), "-L"}, "");
    return trimLineBreaks(listed) == line;
}

} // namespace app::verification
