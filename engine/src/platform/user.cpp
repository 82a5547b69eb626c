/*
 * Login name: the session's name when the password database says it belongs to this user id,
 * else the database's name for the user id (a su'd shell keeps the original session name).
 */
#include "platform/user.h"

#include <pwd.h>
#include <unistd.h>

#include "base/strutils.h"

char *get_username()
{
    const uid_t uid = getuid();
    if (const char *login = getlogin()) {
        const struct passwd *pw = getpwnam(login);
        if (pw && pw->pw_uid == uid)
            return dupstr(login);
    }
    const struct passwd *pw = getpwuid(uid);
    return pw ? dupstr(pw->pw_name) : nullptr;
}
