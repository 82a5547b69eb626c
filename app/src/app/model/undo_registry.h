/*
 * UndoRegistry: the undo and redo actions of one window, each a named handler. An action
 * registered while undoing becomes the redo action, one registered while redoing the next undo
 * action; any other registration clears redo. The configuration window owns one and hands it to
 * AppModel's delete operation; the Edit menu reads the names.
 */
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace app {

class UndoRegistry : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit UndoRegistry(QObject *parent = nullptr) : QObject(parent) {}

    // `actionName` is what the menu shows after "Undo " or "Redo ".
    void registerUndo(std::string actionName, Handler handler);

    bool canUndo() const { return !undoActions_.empty(); }
    bool canRedo() const { return !redoActions_.empty(); }
    // Empty when there is nothing to undo (or redo).
    std::string undoActionName() const;
    std::string redoActionName() const;

    // Takes the newest action off its stack and runs it; nothing when there is none.
    void undo();
    void redo();
    void removeAllActions();

signals:
    void changed();

private:
    struct Action {
        std::string name;
        Handler handler;
    };
    enum class Running { nothing, undo, redo };

    void run(std::vector<Action> &from, Running running);

    std::vector<Action> undoActions_;
    std::vector<Action> redoActions_;
    Running running_ = Running::nothing;
};

} // namespace app
