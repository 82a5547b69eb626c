/*
 * A test suite that shares one sshd: started before its first test and stopped after its last,
 * so the cases of a table connect to a server that is already up. A suite whose server needs
 * more (its own configuration lines, certificates, a root password) hides SetUpTestSuite with
 * one that sets server_. SharedSshdLoginTest also logs a client in before each test.
 */
#pragma once

#include "sshd_server.h"
#include "test_client.h"

#include <gtest/gtest.h>

#include <memory>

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

// Each test starts with client_ connected and authenticated as root with the server's user key.
class SharedSshdLoginTest : public SharedSshdTest {
protected:
    void SetUp() override
    {
        SharedSshdTest::SetUp();
        if (HasFatalFailure())
            return;
        client_ = std::make_unique<TestClient>(server_->port(), ssh::TransportConfig{});
        ASSERT_TRUE(client_->connectReady()) << client_->logs();
        ASSERT_TRUE(client_->serviceRequest("ssh-userauth"));
        ASSERT_TRUE(client_->authPublickey("root", server_->userKeyPath())) << client_->logs();
    }

    std::unique_ptr<TestClient> client_;
};

} // namespace sshtest
