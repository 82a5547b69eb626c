/*
 * UndoRegistry (undo_registry.h): two stacks of named handlers and which of them a handler that
 * is running fills.
 */
#include "app/model/undo_registry.h"

namespace app {

void UndoRegistry::registerUndo(std::string actionName, Handler handler)
{
    Action action{std::move(actionName), std::move(handler)};
    switch (running_) {
    case Running::undo: redoActions_.push_back(std::move(action)); break;
    case Running::redo: undoActions_.push_back(std::move(action)); break;
    case Running::nothing:
        undoActions_.push_back(std::move(action));
        redoActions_.clear();
        break;
    }
    emit changed();
}

std::string UndoRegistry::undoActionName() const
{
    return undoActions_.empty() ? std::string() : undoActions_.back().name;
}

std::string UndoRegistry::redoActionName() const
{
    return redoActions_.empty() ? std::string() : redoActions_.back().name;
}

void UndoRegistry::undo() { run(undoActions_, Running::undo); }

void UndoRegistry::redo() { run(redoActions_, Running::redo); }

void UndoRegistry::removeAllActions()
{
    undoActions_.clear();
    redoActions_.clear();
    emit changed();
}

void UndoRegistry::run(std::vector<Action> &from, Running running)
{
    if (from.empty() || running_ != Running::nothing)
        return;
    Action action = std::move(from.back());
    from.pop_back();
    running_ = running;
    {
        struct Finish {
            Running &running;
            ~Finish() { running = Running::nothing; }
        } finish{running_};
        action.handler();
    }
    emit changed();
}

} // namespace app
