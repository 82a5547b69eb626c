/*
 * The line reader of the text key formats (QKF, RFC 4716): lines end in LF, a CR before it is
 * dropped, and the last line may lack its LF. Views into the caller's text. base64Lines is what
 * their writers, and the openssh-key-v1 writer, put in the lines.
 */
#pragma once

#include <algorithm>
#include <string_view>

#include "bytes/base64.h"
#include "ssh/base/bytes.h"

namespace ssh {

class TextLines {
public:
    explicit TextLines(std::string_view text) : rest_(text) {}

    bool next(std::string_view &line)
    {
        if (rest_.empty())
            return false;
        size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }
    // The next line that is not empty; false when only empty lines are left.
    bool nextFilled(std::string_view &line)
    {
        while (next(line))
            if (!line.empty())
                return true;
        return false;
    }

private:
    std::string_view rest_;
};

// Padded base64 of secret data in wiped memory, cut into lines of width characters, each ending
// in a line feed.
inline SecretBytes base64Lines(ByteView data, size_t width)
{
    SecretBytes encoded = common::base64EncodeSecret(data);
    SecretBytes out;
    for (size_t at = 0; at < encoded.size(); at += width) {
        out.append(encoded.view().subspan(at, std::min(width, encoded.size() - at)));
        out.push_back('\n');
    }
    return out;
}

} // namespace ssh
