/*
 * Starting the program's Xvfb and its QApplication as a test environment, so that listing the
 * tests starts nothing.
 */
#include "x_application.h"

#include "../app/qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace app_test {

namespace {

std::unique_ptr<XDisplay> display;
std::string startFailure;

class XApplication : public testing::Environment {
public:
    void SetUp() override
    {
        try {
            display = std::make_unique<XDisplay>();
        } catch (const std::exception &e) {
            startFailure = e.what();
            return;
        }
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("XAUTHORITY", display->authorityFile().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        ensureApplication();
    }

    // The application goes before its server.
    void TearDown() override
    {
        delete qApp;
        display.reset();
    }
};

[[maybe_unused]] testing::Environment *const registered = testing::AddGlobalTestEnvironment(new XApplication);

} // namespace

const XDisplay *xDisplay() { return display.get(); }

const std::string &xStartFailure() { return startFailure; }

} // namespace app_test
