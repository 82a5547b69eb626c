/*
 * What the import tests share: a model in a private world with a configuration window, sessions
 * files and Windows exports written into that world, the import task's failure sentence, and the
 * panel an import shows on the window.
 */
#pragma once

#include "../../kit/windows_export_support.h"
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/import/session_imports.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/records/connection_profile.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace app_test {

class ImportWorld {
public:
    explicit ImportWorld(const std::vector<kit::ConnectionProfile> &saved = {});

    app::AppModel &model() { return *model_; }
    QWidget &window() { return window_; }
    std::filesystem::path path(const std::string &name) const { return env_.root() / name; }
    // A sessions file of these profiles, as export writes it.
    std::filesystem::path sessionsFile(const std::string &name,
                                       const std::vector<kit::ConnectionProfile> &profiles) const;
    std::filesystem::path textFile(const std::string &name, const std::string &text) const;

    // The preview of a file, read the sessions file way or the Windows way by its name, with
    // neither panel asked for; fails the test when it throws.
    void preview(const std::filesystem::path &file);

    // The one panel of this type the window shows, or none.
    template <typename Panel>
    Panel *panel()
    {
        drainEventQueue();
        Panel *found = nullptr;
        for (Panel *each : window_.findChildren<Panel *>())
            if (each->isVisible())
                found = each;
        return found;
    }

private:
    ModelEnvironment env_;
    QWidget window_;
    std::unique_ptr<app::AppModel> model_;
};

// The sentence the task failed with, or empty when it succeeded; fails the test when it does not
// finish within ten seconds.
std::string failureOf(app::Task<> &task);

// The sheet's button titled `title`, or null.
QPushButton *buttonNamed(const app::PromptSheet &sheet, const QString &title);

} // namespace app_test
