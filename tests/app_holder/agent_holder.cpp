/*
 * A program that holds a running private agent for a test that kills it: it starts the agent
 * with the guardian of the helper folder in its first argument, prints the agent folder and the
 * guardian's pid on one line, and keeps running until it is killed.
 */
#include "app/agent/managed_agent.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QCoreApplication application(argc, argv);
    const std::filesystem::path helpers = argv[1];
    app::ManagedAgent agent([helpers] { return helpers; });
    app::Task<> start = agent.start();
    QObject::connect(&agent, &app::ManagedAgent::busyChanged, &application, [&] {
        if (agent.busy())
            return;
        if (!agent.running()) {
            std::printf("failed: %s\n", agent.message().c_str());
            std::fflush(stdout);
            QCoreApplication::exit(1);
            return;
        }
        std::printf("%s %d\n", agent.directory()->c_str(), int(agent.guardianPid()));
        std::fflush(stdout);
    });
    return application.exec();
}
