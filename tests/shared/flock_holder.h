/*
 * A /usr/bin/python3 child that holds an exclusive flock on a file until the object goes away,
 * standing in for a helper program in the middle of storing a host key. Shared by the engine's
 * and the model's trust-file tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

class FlockHolder {
public:
    explicit FlockHolder(const std::filesystem::path &path)
    {
        int to_child[2], from_child[2];
        EXPECT_EQ(pipe(to_child), 0);
        EXPECT_EQ(pipe(from_child), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            execl("/usr/bin/python3", "python3", "-c",
                  "import fcntl, sys\n"
                  "f = open(sys.argv[1], 'a')\n"
                  "fcntl.flock(f, fcntl.LOCK_EX)\n"
                  "print('locked', flush=True)\n"
                  "sys.stdin.read()\n",
                  path.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        to_child_ = to_child[1];
        EXPECT_EQ(readLine(from_child[0]), "locked");
        close(from_child[0]);
    }
    FlockHolder(const FlockHolder &) = delete;
    FlockHolder &operator=(const FlockHolder &) = delete;
    ~FlockHolder()
    {
        close(to_child_);
        int status;
        waitpid(pid_, &status, 0);
    }

private:
    /* Pipe reads can come back short under load: read up to the newline. */
    static std::string readLine(int fd)
    {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t pid_;
    int to_child_;
};

} // namespace test_support
