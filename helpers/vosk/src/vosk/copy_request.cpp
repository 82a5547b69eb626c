/*
 * Reading the copy's operands (copy_request.h).
 */
#include "vosk/copy_request.h"

#include "helper/helper_exit.h"

#include <optional>
#include <string_view>

namespace vosk {

namespace {

struct RemoteOperand {
    std::string host;
    std::string path;
};

// host ":" path, the host bracketed when it holds ":"; nothing for a local path.
std::optional<RemoteOperand> remoteOperand(const std::string &operand)
{
    if (operand.empty())
        throw helper::FatalError("An operand is empty.");
    if (operand[0] == '/')
        return std::nullopt;
    std::size_t colon;
    RemoteOperand remote;
    if (operand[0] == '[') {
        std::size_t close = operand.find("]:");
        if (close == std::string::npos)
            throw helper::FatalError("The remote operand \"" + operand + "\" has no closing \"]:\".");
        remote.host = operand.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = operand.find(':');
        if (colon == std::string::npos)
            throw helper::FatalError("The operand \"" + operand +
                                     "\" is neither an absolute local path nor host:path.");
        remote.host = operand.substr(0, colon);
    }
    if (remote.host.empty())
        throw helper::FatalError("The remote operand \"" + operand + "\" names no host.");
    remote.path = operand.substr(colon + 1);
    return remote;
}

// "\x" stands for x when x is one of the characters patterns would take.
std::string literalSource(const std::string &escaped)
{
    std::string path;
    for (std::size_t i = 0; i < escaped.size(); i++) {
        char c = escaped[i];
        if (c == '\\' && i + 1 < escaped.size() &&
            std::string_view("*?[]\\").find(escaped[i + 1]) != std::string_view::npos)
            c = escaped[++i];
        path += c;
    }
    return path;
}

void checkRemotePath(const std::string &path)
{
    if (path.empty() || path[0] != '/' || path.size() > kMaxRemotePath)
        throw helper::FatalError("The remote path \"" + path.substr(0, 256) +
                                 "\" must be absolute and at most 4096 bytes.");
}

} // namespace

CopyRequest CopyRequest::fromOperands(const std::vector<std::string> &operands)
{
    if (operands.size() < 2)
        throw helper::FatalError("Give at least one source and a target.");
    CopyRequest request;
    std::optional<RemoteOperand> target = remoteOperand(operands.back());
    request.direction = target ? Direction::upload : Direction::download;
    if (target) {
        checkRemotePath(target->path);
        request.host = target->host;
        request.target = target->path;
    } else {
        request.target = operands.back();
    }
    for (std::size_t i = 0; i + 1 < operands.size(); i++) {
        std::optional<RemoteOperand> source = remoteOperand(operands[i]);
        if (request.direction == Direction::upload) {
            if (source)
                throw helper::FatalError("An upload copies local files only: \"" + operands[i] +
                                         "\" is remote.");
            request.sources.push_back(operands[i]);
            continue;
        }
        if (!source)
            throw helper::FatalError("A download copies remote files only: \"" + operands[i] +
                                     "\" is local.");
        if (!request.host.empty() && source->host != request.host)
            throw helper::FatalError("Every remote source must be on the same host.");
        request.host = source->host;
        std::string path = literalSource(source->path);
        checkRemotePath(path);
        request.sources.push_back(path);
    }
    return request;
}

} // namespace vosk
