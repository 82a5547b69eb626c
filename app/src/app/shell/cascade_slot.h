/*
 * CascadeSlot: the place in the cascade of configuration windows that this instance holds, so
 * that a second instance (one over a store of its own) does not open its configuration window
 * exactly on top of the first one's. Each instance holds the lowest place no live instance on
 * the same display holds, in a record in the user's runtime folder, until it ends; an instance
 * that died leaves a line that counts for nothing.
 */
#pragma once

#include <optional>
#include <string>

namespace app {

class CascadeSlot {
public:
    // Takes the lowest free place among those recorded for `display` in the file at
    // `recordPath` (made when missing). Place 0, and no record kept, when the file cannot be used:
    // not this user's one-named regular file of at most a record's size, or its lock held on.
    CascadeSlot(std::string recordPath, std::string display);
    ~CascadeSlot();
    CascadeSlot(const CascadeSlot &) = delete;
    CascadeSlot &operator=(const CascadeSlot &) = delete;

    int slot() const { return slot_; }

    // "kestrune-configuration-windows" in the runtime folder Qt reports; nothing when Qt
    // reports none.
    static std::optional<std::string> defaultRecordPath();

private:
    std::string recordPath_;
    std::string display_;
    int slot_ = 0;
    bool held_ = false;
};

} // namespace app
