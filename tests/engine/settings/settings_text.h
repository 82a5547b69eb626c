/*
 * A settings file held in memory for the settings tests: the writer appends "key=value" lines,
 * the source reads them back as a file reader does (first occurrence of a key wins, a value
 * ends at CR or LF, lines without "=" are ignored).
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "settings/settings_io.h"

class SettingsText : public SettingsSource, public SettingsWriter {
public:
    SettingsText() = default;
    explicit SettingsText(std::string text) : text_(std::move(text)) { parse(); }

    void write(const char *key, const char *value) override
    {
        text_ += std::string(key) + "=" + value + "\n";
        keys_written_.push_back(key);
        parse();
    }

    const char *lookup(const char *key) const override
    {
        auto it = pairs_.find(key);
        return it == pairs_.end() ? nullptr : it->second.c_str();
    }

    const std::string &text() const { return text_; }
    const std::vector<std::string> &keysWritten() const { return keys_written_; }
    /* The stored value, or "<absent>". */
    std::string value(const std::string &key) const
    {
        const char *v = lookup(key.c_str());
        return v ? v : "<absent>";
    }

private:
    void parse()
    {
        pairs_.clear();
        size_t pos = 0;
        while (pos < text_.size()) {
            size_t end = text_.find('\n', pos);
            if (end == std::string::npos)
                end = text_.size();
            const std::string line = text_.substr(pos, end - pos);
            pos = end + 1;
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string value = line.substr(eq + 1);
            value = value.substr(0, value.find_first_of("\r\n"));
            pairs_.emplace(line.substr(0, eq), value);
        }
    }

    std::string text_;
    std::map<std::string, std::string> pairs_;
    std::vector<std::string> keys_written_;
};
