/*
 * Small descriptor-flag helpers shared by the event channel and the pseudo-terminal spawner.
 * Each returns false with errno set when the system call fails.
 */
#pragma once

bool set_close_on_exec(int fd, bool on);
bool set_non_blocking(int fd);
/* Moves fd to the lowest free number >= lowest (close-on-exec), closing the old number. */
bool move_descriptor_up(int *fd, int lowest);
/* Closes every descriptor above the standard three except keep (negative: none). One system
 * call per range, so a forked child may use it; false when the system refuses. */
bool close_all_but_standard(int keep);
/* Closes every descriptor given (negative ones skipped) without disturbing errno. */
void close_keeping_errno(int fd_a, int fd_b);
