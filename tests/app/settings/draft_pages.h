/*
 * DraftPages: a real model over a private environment, its draft, and the page of a category as
 * the configuration window builds it, or the window's content on screen; for the tests of the
 * connection pages that store into the draft's connection record.
 */
#pragma once

#include "app/config/content_view.h"
#include "app/config/panel_dispatch.h"

#include "../model/model_environment.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace app_test {

class DraftPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        model = environment.makeModel();
    }

    void selectKind(kit::ConnectionKind kind)
    {
        model->updateDraft([kind](kit::ConnectionProfile &d) { d.selectProtocol(kind); });
    }
    void updateOptions(const std::function<void(kit::ConnectionOptions &)> &change)
    {
        model->updateDraft([&](kit::ConnectionProfile &d) {
            kit::ConnectionOptions o = d.connectionOptions();
            change(o);
            d.setConnectionOptions(o);
        });
    }
    std::unique_ptr<QWidget> page(const std::string &category)
    {
        model->setCategory(category);
        return std::unique_ptr<QWidget>(app::buildPanel(app::PanelContext::of(*model)));
    }
    // The configuration window's content on `category`, shown and active, so that focus and the
    // window's Return work as for a user.
    std::unique_ptr<app::ContentView> activeWindow(const std::string &category)
    {
        using namespace std::chrono_literals;
        model->setCategory(category);
        auto view = std::make_unique<app::ContentView>(*model);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view->isActiveWindow(); }, 2s));
        return view;
    }
    kit::ConnectionOptions options() const { return model->draft().connectionOptions(); }

    ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
};

} // namespace app_test
