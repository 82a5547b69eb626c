/*
 * Filling a Conf from per-session settings and writing a Conf back as settings. The storage
 * backend (the helper storage's session files) supplies the SettingsSource and SettingsWriter
 * of settings/settings_io.h; with no source the Conf gets the built-in defaults.
 */
#pragma once

struct Conf;
class SettingsSource;
class SettingsWriter;

/* Every key but the two unnamed custom ones gets an entry. src may be null. */
void load_open_settings(const SettingsSource *src, Conf *conf);

/* Writes every saved key; false when a value was refused (it held a line break) and left out,
 * so that reading it back gives its default. */
bool save_open_settings(SettingsWriter *w, Conf *conf);

/* The user name to log in as (owned): UserName, else with UserNameFromEnvironment the local
 * login name, else null. */
char *get_remote_username(Conf *conf);

/* Defaults of Protocol and PortNumber; 0 and 0 unless set. */
void settings_set_default_protocol(int protocol);
void settings_set_default_port(int port);
