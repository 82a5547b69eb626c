/*
 * The special stored forms that the settings loader and writer share: configured colours,
 * word classes, clipboard choices and terminal modes. Each form's reader and writer sit side by
 * side so that they stay each other's inverse.
 */
#pragma once

#include <cstddef>

#include "conf/conf_keys.h"

struct Conf;
class SettingsSource;
class SettingsWriter;

constexpr int n_configured_colours = 22;
constexpr int n_word_class_chars = 256;
constexpr size_t n_terminal_modes = 54;
extern const char *const terminal_mode_names[n_terminal_modes];

enum ClipChoice { CLIPUI_NONE, CLIPUI_IMPLICIT, CLIPUI_EXPLICIT, CLIPUI_CUSTOM };

/* "Colour0" to "Colour21"; a stored colour that is not three values 0-255 keeps its default. */
void read_colours(const SettingsSource *src, Conf *conf);
void write_colours(SettingsWriter *w, Conf *conf);

/* "Wordness0" to "Wordness224", 32 classes each. */
void read_word_classes(const SettingsSource *src, Conf *conf);
void write_word_classes(SettingsWriter *w, Conf *conf);

void read_clip_setting(const SettingsSource *src, const char *name, ClipChoice def, Conf *conf,
                       ConfKey choice_key, ConfKey custom_key);
bool write_clip_setting(SettingsWriter *w, const char *name, Conf *conf, ConfKey choice_key,
                        ConfKey custom_key);

/* The stored map, completed: modes it omits are "N" (IUTF8 "A"); no setting at all is "A". */
void read_terminal_modes(const SettingsSource *src, Conf *conf);
