/*
 * Text-to-text maps in settings (TerminalModes, Environment, PortForwardings) and the key set
 * SSHManualHostKeys: entries joined by ",", key and value by "=", with ",", "=" and "\" inside
 * either escaped by "\". Dynamic forwardings have a stored form of their own.
 */
#pragma once

#include "conf/conf_keys.h"

struct Conf;
class SettingsSource;
class SettingsWriter;

/* Empties the key's map, then reads it; returns whether the setting exists. */
bool gppmap(const SettingsSource *src, const char *name, Conf *conf, ConfKey key);
/* Writes the key's map; a key set (with_values false) is written as its keys only. False when
 * the writer refused the text. */
bool wmap(SettingsWriter *w, const char *name, Conf *conf, ConfKey key, bool with_values);
