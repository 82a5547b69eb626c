/*
 * Registration: the scoped handle of one callback registered with whatever calls it later (the
 * event loop's watches, timers, signals and participants, the event client's request handlers
 * and question withdrawals, the terminal's written handler, an SSH link's poll sources and event
 * handler). The registration is undone when its handle goes, so no callback outlives the object
 * it calls; whatever handed it out outlives the handle. NewestActs keeps such registrations by
 * key (a descriptor, a signal; std::monostate where there is one slot): a second one of a key
 * acts over the first, which acts again once the second goes.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace helper {

class Registration {
public:
    // What hands registrations out, undoing one by the id it gave it.
    class Owner {
    public:
        virtual void release(std::uint64_t id) noexcept = 0;

    protected:
        ~Owner() = default;
    };

    Registration() = default;
    Registration(Owner &owner, std::uint64_t id) : owner_(&owner), id_(id) {}
    Registration(Registration &&other) noexcept : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_)
    {
    }
    Registration &operator=(Registration &&other) noexcept
    {
        if (this != &other) {
            reset();
            owner_ = std::exchange(other.owner_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;
    ~Registration() { reset(); }

    // Undoes the registration now; nothing when it holds none.
    void reset() noexcept
    {
        if (Owner *owner = std::exchange(owner_, nullptr))
            owner->release(id_);
    }
    // Holds a registration (a timer that has run is still held until the handle goes).
    bool holds() const { return owner_ != nullptr; }

private:
    Owner *owner_ = nullptr;
    std::uint64_t id_ = 0;
};

template <typename Key, typename Value>
class NewestActs {
public:
    struct Entry {
        std::uint64_t id;
        Value value;
    };

    void add(const Key &key, std::uint64_t id, Value value)
    {
        stacks_[key].push_back(Entry{id, std::move(value)});
    }

    // Removes the registration with this id; the key it had, if one had it.
    std::optional<Key> remove(std::uint64_t id)
    {
        for (auto it = stacks_.begin(); it != stacks_.end(); ++it) {
            auto &stack = it->second;
            auto found =
                std::find_if(stack.begin(), stack.end(), [id](const Entry &e) { return e.id == id; });
            if (found == stack.end())
                continue;
            stack.erase(found);
            const Key key = it->first;
            if (stack.empty())
                stacks_.erase(it);
            return key;
        }
        return std::nullopt;
    }

    // The newest registration of the key, or null when it has none.
    Entry *acting(const Key &key)
    {
        auto it = stacks_.find(key);
        return it == stacks_.end() ? nullptr : &it->second.back();
    }
    bool holds(const Key &key) const { return stacks_.contains(key); }
    // Calls the key's acting registration with `args`; false when none holds the key. The call
    // runs on a copy, as it may undo its own registration.
    template <typename... Args>
    bool call(const Key &key, Args &&...args)
    {
        Entry *entry = acting(key);
        if (!entry)
            return false;
        Value value = entry->value;
        value(std::forward<Args>(args)...);
        return true;
    }
    std::size_t keys() const { return stacks_.size(); }

    // Calls f(key, entry) with the acting registration of every key.
    template <typename F>
    void forEachActing(F &&f) const
    {
        for (const auto &[key, stack] : stacks_)
            f(key, stack.back());
    }

private:
    std::map<Key, std::vector<Entry>> stacks_;
};

} // namespace helper
