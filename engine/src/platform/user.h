/*
 * The user's login name, for the storage code's per-user paths and the helpers' defaults.
 */
#pragma once

/* A new string with the login name, or null when the system knows none. */
char *get_username();
