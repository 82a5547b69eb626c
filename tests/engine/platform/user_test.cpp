/*
 * The login name must be one that the password database gives to this user id.
 */
#include "platform/user.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include "base/memory.h"

TEST(User, LoginNameBelongsToThisUser)
{
    char *name = get_username();
    ASSERT_NE(name, nullptr);
    const struct passwd *pw = getpwnam(name);
    ASSERT_NE(pw, nullptr) << name;
    EXPECT_EQ(pw->pw_uid, getuid());
    sfree(name);
}
