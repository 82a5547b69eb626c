/*
 * The public C interface of libTidewellEngine: terminal handles, options, input and output,
 * window requests, the session log, processes on pseudo-terminals and key validation.
 */
#ifndef TIDEWELL_KX_H
#define TIDEWELL_KX_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KX_BUILDING_ENGINE)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

/* ---- The session log ---- */

/* Asked when a log's file already holds data; given its name, returns 1 append, 2 overwrite,
 * 0 cancel (any other answer below 1 also cancels). */
typedef int (*kx_log_question_fn)(const char *filename);

/* ---- Child processes on pseudo-terminals and the helper event channel ---- */

/* A connected socket pair: [0] the application's end (non-blocking), [1] the child's end.
 * Both are close-on-exec and numbered 3 or above. 0, or -1 with errno. */
KX_API int kx_event_channel(int descriptors[2]);

/* Echo and canonical modes: 0 forced on, 1 forced off (canonical off reads one byte at a time),
 * 2 left as the pseudo-terminal creates it. Each returns the master descriptor (non-blocking,
 * close-on-exec), or -1 with errno. The retained forms also return the slave, which the caller
 * keeps open and closes when the session ends. The child inherits child_event_fd at its number;
 * parent_event_fd is closed in the child. A program that cannot be run is not a spawn failure:
 * the child reports it on the terminal and exits with 127. */
KX_API int kx_pty_spawn_retained_modes(const char *path, char *const argv[], char *const envp[],
                                       int cols, int rows, int *pid, int parent_event_fd,
                                       int child_event_fd, int *slave_fd, int echo_mode,
                                       int canonical_mode);
KX_API int kx_pty_spawn_retained_with_events(const char *path, char *const argv[],
                                             char *const envp[], int cols, int rows, int *pid,
                                             int parent_event_fd, int child_event_fd,
                                             int *slave_fd);
KX_API int kx_pty_spawn_with_events(const char *path, char *const argv[], char *const envp[],
                                    int cols, int rows, int *pid, int parent_event_fd,
                                    int child_event_fd);
KX_API int kx_pty_spawn(const char *path, char *const argv[], char *const envp[], int cols,
                        int rows, int *pid);
KX_API int kx_pty_resize(int master_fd, int cols, int rows);

/* 0 while the child runs; 1 once it has ended, with status its exit code, 128 + the signal that
 * ended it, or -1 when waiting failed (a pid of 0 or below is refused this way). Never blocks. */
KX_API int kx_process_poll(int pid, int *status);
/* Sends SIGHUP to the process group pid, then to pid; returns the second send's result.
 * A pid below 1 sends nothing and is returned. */
KX_API int kx_process_stop(int pid);

/* ---- Host-key and host-CA validation ---- */

/* 1 when blob (len bytes, 1 to 4096) is an acceptable public key of the cache key type keytype
 * ("rsa2", "dss", "ssh-ed25519", "ssh-ed448", "ecdsa-sha2-nistp256/384/521"), in canonical form,
 * and cache_text is exactly its cache text; else 0. */
KX_API int kx_validate_host_key(const char *keytype, const unsigned char *blob, size_t len,
                                const char *cache_text);
/* 1 when blob (1 to 4096 bytes) is an acceptable RSA, Ed25519 or NIST ECDSA public key in
 * canonical form and expr (1 to 1024 characters) is a host-match expression that parses; else 0. */
KX_API int kx_validate_host_ca(const unsigned char *blob, size_t len, const char *expr);

#ifdef __cplusplus
}
#endif

#endif
