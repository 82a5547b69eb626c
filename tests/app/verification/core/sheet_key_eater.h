/*
 * A planted fault for the sheet check groups: one key eaten before any sheet sees it, as a
 * sheet that ignored the key would, for as long as the eater lives.
 */
#pragma once

#include "app/window/sheets/prompt_sheet.h"

#include <QApplication>
#include <QKeyEvent>

namespace app_test {

class SheetKeyEater : public QObject {
public:
    explicit SheetKeyEater(int qtKey) : key_(qtKey) {}

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        auto *widget = qobject_cast<QWidget *>(target);
        return key && static_cast<QKeyEvent *>(event)->key() == key_ && widget &&
               qobject_cast<app::PromptSheet *>(widget->window());
    }

private:
    int key_;
};

} // namespace app_test
