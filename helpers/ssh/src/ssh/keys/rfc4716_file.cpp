/*
 * RFC 4716 public-key files (see rfc4716_file.h): the line-wise reader, the comment's quoting,
 * and the writer that folds the Comment header into lines of at most 72 bytes without cutting a
 * UTF-8 sequence or an escape.
 */
#include "ssh/keys/rfc4716_file.h"

#include <vector>

#include "bytes/base64.h"
#include "ssh/crypto/openssl.h"
#include "ssh/keys/key_comment.h"
#include "ssh/keys/text_lines.h"

namespace ssh {
namespace {

constexpr std::string_view beginLine = "---- BEGIN SSH2 PUBLIC KEY ----";
constexpr std::string_view endLine = "---- END SSH2 PUBLIC KEY ----";
constexpr std::string_view commentTag = "Comment";
constexpr size_t maxLine = 72;
constexpr size_t bodyWidth = 70;
constexpr size_t maxTag = 64;

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

// A quoted value loses its quotes and escapes; any other value is taken as it stands.
std::optional<std::string> commentValue(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::string(value);
    std::string out;
    std::string_view inner = value.substr(1, value.size() - 2);
    for (size_t i = 0; i < inner.size(); i++) {
        if (inner[i] == '\\') {
            if (++i == inner.size())
                return std::nullopt;
        } else if (inner[i] == '"') {
            return std::nullopt;
        }
        out += inner[i];
    }
    return out;
}

// Whether a comment byte is written with a backslash before it: the quote and the backslash
// themselves, and what would make a line look like a header or a frame line to a reader that
// skips headers without parsing them (": ", "----" and " END ").
bool needsEscape(std::string_view comment, size_t i)
{
    char c = comment[i], before = i > 0 ? comment[i - 1] : '\0';
    return c == '"' || c == '\\' || (c == ' ' && before == ':') || (c == '-' && before == '-') ||
           (c == 'E' && before == ' ');
}

// The comment's escaped pieces, each kept whole on one line: an escape pair or one UTF-8 sequence.
std::vector<std::string> commentPieces(std::string_view comment)
{
    std::vector<std::string> pieces;
    for (size_t i = 0; i < comment.size(); i++) {
        char c = comment[i];
        if (needsEscape(comment, i)) {
            pieces.push_back(std::string{'\\', c});
        } else if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !pieces.empty() &&
                   (static_cast<unsigned char>(pieces.back().front()) & 0x80)) {
            pieces.back() += c; // a continuation byte stays with its sequence
        } else {
            pieces.push_back(std::string(1, c));
        }
    }
    return pieces;
}

// The Comment header folded into lines: each continued line ends in a backslash within maxLine.
std::string commentHeader(std::string_view comment)
{
    std::vector<std::string> pieces = commentPieces(comment);
    pieces.push_back("\"");
    std::string out, line = std::string(commentTag) + ": \"";
    for (const std::string &piece : pieces) {
        if (line.size() + piece.size() > maxLine - 1) {
            out += line + "\\\n";
            line.clear();
        }
        line += piece;
    }
    return out + line + "\n";
}

} // namespace

bool isRfc4716File(std::string_view text)
{
    TextLines lines(text);
    std::string_view line;
    return lines.nextFilled(line) && line == beginLine;
}

std::optional<PublicKeyText> parseRfc4716File(std::string_view text)
{
    TextLines lines(text);
    std::string_view line;
    if (!lines.nextFilled(line) || line != beginLine)
        return std::nullopt;
    std::string comment, body;
    bool in_body = false;
    while (true) {
        if (!lines.next(line))
            return std::nullopt;
        if (line == endLine)
            break;
        size_t colon = line.find(':');
        if (!in_body && colon != std::string_view::npos) {
            std::string_view tag = line.substr(0, colon);
            if (tag.empty() || tag.size() > maxTag || line.substr(colon + 1, 1) != " ")
                return std::nullopt;
            std::string value(line.substr(colon + 2));
            while (!value.empty() && value.back() == '\\') {
                value.pop_back();
                if (!lines.next(line) || line == endLine)
                    return std::nullopt;
                value += line;
            }
            if (equalIgnoringCase(tag, commentTag)) {
                auto unquoted = commentValue(value);
                if (!unquoted)
                    return std::nullopt;
                comment = std::move(*unquoted);
            }
            continue;
        }
        in_body = true;
        for (char c : line)
            if (c != ' ' && c != '\t')
                body += c;
    }
    std::string_view after;
    if (lines.nextFilled(after))
        return std::nullopt;
    auto blob = common::base64DecodeSecret(body);
    if (!blob)
        return std::nullopt;
    return publicKeyText(blob->view(), std::move(comment));
}

std::optional<std::string> rfc4716File(const PublicKeyText &key)
{
    if (!isOneLineComment(key.comment))
        return std::nullopt;
    std::string out = std::string(beginLine) + "\n";
    if (!key.comment.empty())
        out += commentHeader(key.comment);
    SecretBytes body = base64Lines(key.blob, bodyWidth);
    out += asText(body.view());
    return out + std::string(endLine) + "\n";
}

} // namespace ssh
