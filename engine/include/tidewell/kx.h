/*
 * The public C interface of libTidewellEngine: terminal handles, options, input and output,
 * window requests, the session log, processes on pseudo-terminals and key validation.
 */
#ifndef TIDEWELL_KX_H
#define TIDEWELL_KX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KX_BUILDING_ENGINE)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

/* ---- Terminal handles and the cell grid ---- */

/* One terminal: its emulator, configuration, cell grid, output queue and pending requests.
 * Every call but kx_terminal_free needs a real handle. */
typedef struct kx_terminal kx_terminal;

/* One cell of the grid as the last paint pass wrote it. Colours are 0x00RRGGBB, after reverse
 * video and bold colouring. A continuation cell (the right half of a wide character) has width 0
 * and empty text. */
typedef struct kx_cell {
    char text[64]; /* NUL-terminated UTF-8: the base character and its combining characters */
    uint32_t fg;
    uint32_t bg;
    int32_t width; /* 1, 2 for a wide character, doubled on a double-width line; 0 continuation */
    int32_t bold;  /* 1 when the font should draw bold */
    int32_t underline;
    int32_t strikethrough;
    int32_t dim;
} kx_cell;

#ifdef __cplusplus
#define KX_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define KX_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
KX_STATIC_ASSERT(sizeof(kx_cell) == 92, "kx_cell is 92 bytes");
KX_STATIC_ASSERT(offsetof(kx_cell, fg) == 64 && offsetof(kx_cell, bg) == 68,
                 "kx_cell colours follow the text");
KX_STATIC_ASSERT(offsetof(kx_cell, width) == 72 && offsetof(kx_cell, bold) == 76 &&
                     offsetof(kx_cell, underline) == 80 &&
                     offsetof(kx_cell, strikethrough) == 84 && offsetof(kx_cell, dim) == 88,
                 "kx_cell flags follow the colours");

/* Sizes are clamped to 2-1000 columns and 2-500 rows. Never returns null. */
KX_API kx_terminal *kx_terminal_new(int cols, int rows);
/* Closes the session log first. A null handle is ignored. */
KX_API void kx_terminal_free(kx_terminal *t);
/* A new, zeroed grid unless the clamped size is the current one (then nothing happens). */
KX_API void kx_terminal_resize(kx_terminal *t, int cols, int rows);
/* Parses the bytes at once; returns how many wait unparsed behind a window request. */
KX_API size_t kx_terminal_feed(kx_terminal *t, const void *bytes, size_t length);
/* Repaints every cell of the grid now. */
KX_API void kx_terminal_render(kx_terminal *t);
/* The cell at column x, row y of the view, or null outside the grid. Valid until the next
 * resize or free; rewritten by every paint pass. */
KX_API const kx_cell *kx_terminal_cell(kx_terminal *t, int x, int y);
/* Rises at every paint pass, including those run by kx_terminal_tick. */
KX_API uint64_t kx_terminal_paint_revision(kx_terminal *t);
/* Palette entry 0-261 as 0x00RRGGBB (256-259 default foreground, bold foreground, background,
 * bold background; 260 cursor text; 261 cursor); 0 outside. */
KX_API uint32_t kx_terminal_palette_colour(kx_terminal *t, int index);

/* ---- Options, strings, colours and word classes (staged, then applied together) ---- */

/* 1 staged, 0 refused (unknown name or value out of range). */
KX_API int kx_terminal_set_option(kx_terminal *t, const char *name, int value);
/* "line_codepage" (a name from kx_terminal_encoding_name), "answerback" (at most 1024 bytes),
 * "wintitle" (at most 800 bytes). 1 staged, 0 refused. */
KX_API int kx_terminal_set_string(kx_terminal *t, const char *name, const char *text);
/* The index-th line code-page name, or null. */
KX_API const char *kx_terminal_encoding_name(int index);
/* Character 0-127, class 0-255. 1 staged, 0 refused. */
KX_API int kx_terminal_set_word_class(kx_terminal *t, int character, int word_class);
/* The staged class of a character below 128, else -1. */
KX_API int kx_terminal_word_class(kx_terminal *t, int character);
/* Configured colour 0-21 as 0x00RRGGBB. 1 staged, 0 refused. */
KX_API int kx_terminal_set_colour(kx_terminal *t, int index, uint32_t rgb);
/* Puts everything staged into effect; with power_on also resets the terminal and clears it. */
KX_API void kx_terminal_apply_options(kx_terminal *t, int power_on);
/* Power-on reset with a cleared screen; staged options, title and output queue stay. */
KX_API void kx_terminal_reset(kx_terminal *t);

/* ---- Output queue, typed input, paste, keys and mouse ---- */

/* Bytes for the child: at most 8 MiB are queued; a write that does not fit sets the overflow
 * flag, and from then on every write is dropped until kx_terminal_discard_input. */
KX_API size_t kx_terminal_take_output(kx_terminal *t, void *buffer, size_t capacity);
KX_API size_t kx_terminal_pending_output(kx_terminal *t);
KX_API int kx_terminal_output_overflow(kx_terminal *t);
/* Cancels a pending paste, empties the output queue and clears the overflow flag. */
KX_API void kx_terminal_discard_input(kx_terminal *t);

/* Typed UTF-8 text. */
KX_API void kx_terminal_input(kx_terminal *t, const char *utf8, size_t length);
/* Key codes: 1-4 Up, Down, Right, Left; 5-10 Home, End, Insert, Delete, Page Up, Page Down;
 * 101-120 F1-F20. Other codes queue nothing. */
KX_API void kx_terminal_key(kx_terminal *t, int key, int shift, int ctrl, int alt);
/* A numeric-keypad key: a digit, or one of . / * + - = , G and CR. 1 when a keypad sequence
 * was queued, else 0. */
KX_API int kx_terminal_keypad_key(kx_terminal *t, int character, int shift, int ctrl, int alt);

/* Pasted UTF-8 text; a CR directly before an LF is dropped. Ignored from 2^31 bytes on. */
KX_API void kx_terminal_paste_utf8(kx_terminal *t, const char *utf8, size_t length);
KX_API void kx_terminal_paste(kx_terminal *t, const char *utf8);
KX_API int kx_terminal_paste_is_bracketed(kx_terminal *t);
KX_API int kx_terminal_has_pending_paste(kx_terminal *t);

/* Actions: 0 click, 1 drag, 2 release, 3 double click, 4 triple click, 5 move (button 0 only).
 * Buttons: 0 none, 1 left, 2 middle, 3 right, 4-7 wheel up, down, left, right. */
KX_API void kx_terminal_mouse_button(kx_terminal *t, int action, int button, int column,
                                     int row, int shift, int alt, int ctrl);
/* The left button; actions 0-4. */
KX_API void kx_terminal_mouse(kx_terminal *t, int action, int column, int row, int shift,
                              int alt, int ctrl);
/* The remote side's mouse tracking: 0 off, 1 clicks, 2 drags, 3 all motion; 0 once the
 * session's input is finished. */
KX_API int kx_terminal_mouse_mode(kx_terminal *t);
/* The session has ended: cancels a pending paste and stops mouse reporting for good. */
KX_API void kx_terminal_finish_input(kx_terminal *t);

/* ---- Selection, copy, title, cursor and scrolling ---- */

/* The last selection (all = 0) or everything from the oldest scroll-back line (all != 0), as
 * UTF-8 owned by the handle, valid until the next copy. Everything past 4 MiB gives the empty
 * text. */
KX_API const char *kx_terminal_copy(kx_terminal *t, int all);
/* 1 when the last kx_terminal_copy of everything gave up past 4 MiB, else 0. */
KX_API int kx_terminal_copy_gave_up(kx_terminal *t);
/* The last selection as UTF-8 when it fits in min(maximum, 4 MiB) bytes: 1 with the text and
 * its length, else 0 with null and 0. */
KX_API int kx_terminal_local_selection(kx_terminal *t, uint64_t maximum, const char **text,
                                       size_t *length);
/* A mouse selection written to the autocopy clipboard since the last call, once; else null. */
KX_API const char *kx_terminal_take_autocopy(kx_terminal *t);
/* Valid UTF-8 without control characters; "" until one is set. */
KX_API const char *kx_terminal_title(kx_terminal *t);
KX_API int kx_terminal_cursor_x(kx_terminal *t);
/* Relative to the top of the view. */
KX_API int kx_terminal_cursor_y(kx_terminal *t);
KX_API int kx_terminal_cursor_visible(kx_terminal *t);
KX_API void kx_terminal_focus(kx_terminal *t, int focused);
/* Moves the view by lines (negative: back into the scroll-back). */
KX_API void kx_terminal_scroll(kx_terminal *t, int lines);
/* Puts the view's top at line, counted from the oldest scroll-back line. */
KX_API void kx_terminal_scroll_to(kx_terminal *t, int line);
KX_API void kx_terminal_clear_scrollback(kx_terminal *t);
/* The last scroll-bar report: all lines, the first visible one, the visible count. */
KX_API int kx_terminal_scrollback_total(kx_terminal *t);
KX_API int kx_terminal_scrollback_start(kx_terminal *t);
KX_API int kx_terminal_scrollback_page(kx_terminal *t);

/* ---- Window requests, moves and the bell ---- */

/* While a request is pending the terminal parses nothing; the caller must complete every
 * request it is handed. */
KX_API int kx_terminal_window_request_pending(kx_terminal *t);
/* 0 until handed over; then 1 resize to width x height characters (2-1000 x 2-500), 2 resize
 * to width x height pixels, 3 report the position, 4 report the size in pixels. */
KX_API int kx_terminal_get_window_request(kx_terminal *t, int *width, int *height);
/* a, b: the width and height for a size report, else the x and y position. */
KX_API void kx_terminal_report_window_geometry(kx_terminal *t, int a, int b);
/* Resumes parsing at the next tick. Ignored unless a request was handed over. */
KX_API void kx_terminal_complete_window_request(kx_terminal *t);
/* 1 once per remote move request, with the position; else 0. */
KX_API int kx_terminal_take_move_request(kx_terminal *t, int *x, int *y);
/* 1 when the bell rang since the last call. */
KX_API int kx_terminal_take_bell_event(kx_terminal *t);
/* The mode of the last bell with a non-zero mode (1 default, 2 visual) since the last call,
 * else 0. */
KX_API int kx_terminal_take_bell(kx_terminal *t);

/* ---- Timers and callbacks of every terminal ---- */

/* Due timers, then at most 64 queued callbacks; 1 when it stopped at that bound. */
KX_API int kx_terminal_tick(void);

/* ---- The session log ---- */

/* Asked when a log's file already holds data; given its name, returns 1 append, 2 overwrite,
 * 0 cancel (any other answer below 1 also cancels). */
typedef int (*kx_log_question_fn)(const char *filename);

/* Type 0 none, 1 printable output, 2 every byte; clash -1 ask, 0 append, 1 overwrite.
 * Reconfiguring: 1 in force, 0 failed (the previous log stays; see kx_terminal_log_error),
 * -1 cancelled at the question. Type 0 closes the log. On success every staged option takes
 * effect too, as with kx_terminal_apply_options(t, 0); otherwise they stay staged. */
KX_API int kx_terminal_reconfigure_log(kx_terminal *t, int type, const char *filename,
                                       const char *host, int port, int clash, int flush,
                                       int header, kx_log_question_fn ask);
/* As reconfiguring, but 0 without touching anything while a log is open. */
KX_API int kx_terminal_start_log(kx_terminal *t, int type, const char *filename,
                                 const char *host, int port, int clash, int flush, int header,
                                 kx_log_question_fn ask);
KX_API void kx_terminal_close_log(kx_terminal *t);
/* The open log's failure text, else the last one kept, else "". */
KX_API const char *kx_terminal_log_error(kx_terminal *t);

/* ---- Child processes on pseudo-terminals and the helper event channel ---- */

/* A connected socket pair: [0] the application's end (non-blocking), [1] the child's end.
 * Both are close-on-exec and numbered 3 or above. 0, or -1 with errno. */
KX_API int kx_event_channel(int descriptors[2]);

/* Echo and canonical modes: 0 forced on, 1 forced off (canonical off reads one byte at a time),
 * 2 left as the pseudo-terminal creates it. Each returns the master descriptor (non-blocking,
 * close-on-exec), or -1 with errno. The retained forms also return the slave, which the caller
 * keeps open and closes when the session ends. The child inherits child_event_fd at its number
 * and the terminal as 0-2, nothing else: every other descriptor, parent_event_fd among them,
 * is closed in the child whatever its close-on-exec flag. A program that cannot be run is not a spawn failure:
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
