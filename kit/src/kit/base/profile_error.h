/*
 * ProfileError: the model module's one user-facing error. It carries a single complete sentence
 * that the interface shows exactly as it stands. Every record in kit/ throws it for a refused value;
 * platform failures (files, JSON syntax) and DecodingError from json_coding.h pass by it.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace kit {

class ProfileError : public std::exception {
public:
    explicit ProfileError(std::string message) : message_(std::move(message)) {}

    const std::string &message() const noexcept { return message_; }
    // The description is the sentence itself, with nothing added.
    const std::string &errorDescription() const noexcept { return message_; }
    const char *what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace kit
