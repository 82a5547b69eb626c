/*
 * The copy helper's argument list (file_transfer_request.h), built from the validated profile:
 * the resume file's switch, its own switches, the login switches it shares with the SFTP console
 * (ConnectionProfile::sftpLoginArguments), then the sources and the destination. This list is
 * the contract the copy helper parses.
 */
#include "kit/transfer/file_transfer_request.h"

#include "kit/base/argument_list.h"
#include "kit/base/profile_error.h"

namespace kit {

namespace {

using Arguments = ArgumentList;

// The helper reads these bytes of a remote source as wildcard syntax; a backslash makes each
// one literal. Every byte is ASCII, so the UTF-8 text stays well-formed.
std::string literalDownloadSource(std::string_view path)
{
    std::string literal;
    for (char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == '\\' || c == ']')
            literal += '\\';
        literal += c;
    }
    return literal;
}

// host:path, with an IPv6 address in brackets unless it has them already.
std::string remoteOperand(const std::string &host, const std::string &path)
{
    const bool bracket = host.find(':') != std::string::npos && !host.starts_with('[');
    return (bracket ? "[" + host + "]" : host) + ":" + path;
}

} // namespace

Arguments FileTransferRequest::arguments(const std::optional<std::string> &localPath,
                                         const std::optional<ResumeFile> &resumeFile) const
{
    const ConnectionProfile p = checkedProfile();
    if (downloadConflictPolicy && !localPath)
        throw ProfileError("Existing-folder downloads require a private staging path.");
    if (localPath && isBatch())
        throw ProfileError("Batch uploads cannot substitute a single local path.");

    Arguments out;
    if (resumeFile)
        appendArguments(
            out, {std::string(resumeFile->continues ? resumeOption : keepPartialOption), resumeFile->path});
    appendArguments(out, {"-sftp", "-P", std::to_string(p.port)});
    if (recursive)
        out.emplace_back("-r");
    if (preserveFileTimes)
        out.emplace_back("-p");
    appendArguments(out, p.sftpLoginArguments());

    const bool download = direction == TransferDirection::download;
    const std::string local = localPath.value_or(localFile.native());
    if (isBatchDownload()) {
        for (const std::string &path : remotePaths())
            out.push_back(remoteOperand(p.host, literalDownloadSource(path)));
        out.push_back(local);
        return out;
    }
    std::string path = remotePath;
    if (isBatch() && !path.ends_with('/'))
        path += '/';
    const std::string remote = remoteOperand(p.host, download ? literalDownloadSource(path) : path);
    if (isBatch()) {
        for (const auto &file : localFiles())
            out.push_back(file.native());
        out.push_back(remote);
    } else if (download) {
        appendArguments(out, {remote, local});
    } else {
        appendArguments(out, {local, remote});
    }
    return out;
}

} // namespace kit
