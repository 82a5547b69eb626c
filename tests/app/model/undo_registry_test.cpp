/*
 * UndoRegistry: the newest action first, names for the menu, and where an action registered
 * from inside a running handler goes (redo while undoing, undo while redoing).
 */
#include "app/model/undo_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UndoRegistry, NewestFirstAndNoRedoUnlessTheHandlerRegistersOne)
{
    app::UndoRegistry undo;
    std::vector<std::string> ran;
    int changes = 0;
    QObject::connect(&undo, &app::UndoRegistry::changed, [&] { ++changes; });
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), "");
    undo.undo(); // nothing to do

    undo.registerUndo("First", [&] { ran.push_back("first"); });
    undo.registerUndo("Second", [&] { ran.push_back("second"); });
    EXPECT_EQ(undo.undoActionName(), "Second");
    undo.undo();
    EXPECT_EQ(undo.undoActionName(), "First");
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(changes, 4);
}

TEST(UndoRegistry, HandlersThatRegisterMakeRedoAndUndoAgain)
{
    app::UndoRegistry undo;
    int value = 0;
    std::function<void(int)> set = [&](int v) {
        int old = value;
        value = v;
        undo.registerUndo("Set", [&set, old] { set(old); });
    };
    set(1);
    set(2);
    undo.undo();
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), "Set");
    undo.redo();
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    set(5); // a new action drops what could be redone
    EXPECT_FALSE(undo.canRedo());
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
