/*
 * The host-key trust file of the helper storage: one "type@port:host key" line per trusted
 * key, looked up without a lock and rewritten only under the exclusive lock on its ".lock"
 * file, which the application's trust store takes too.
 */
#pragma once

enum HostKeyCheck {
    HOSTKEY_MATCH = 0,     /* the stored key equals the one given */
    HOSTKEY_ABSENT = 1,    /* no key stored for the identity (or no readable trust file) */
    HOSTKEY_DIFFERENT = 2, /* a different key is stored */
};

HostKeyCheck check_stored_host_key(const char *hostname, int port, const char *keytype,
                                   const char *key);
/* True when some key is stored for the identity. */
bool have_ssh_host_key(const char *hostname, int port, const char *keytype);

/* Stores key as the only one for its identity, as the file's last line. Null on success, else
 * an owned message for the user (the trust file is then as it was). A host holding a space,
 * a control byte or DEL, a port outside 0-65535, or a key type or key that would break the
 * line apart, is refused. */
char *store_host_key(const char *hostname, int port, const char *keytype, const char *key);
