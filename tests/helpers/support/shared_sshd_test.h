/*
 * A test suite that shares one sshd: started before its first test and stopped after its last,
 * so the cases of a table connect to a server that is already up.
 */
#pragma once

#include "sshd_server.h"

#include <gtest/gtest.h>

namespace sshtest {

class SharedSshdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new SshdServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_->running()); }

    static inline SshdServer *server_ = nullptr;
};

} // namespace sshtest
