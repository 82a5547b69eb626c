/*
 * The helper storage, for the engine and the helper programs (which link TidewellEngineStatic):
 * item paths, session settings files and whole sessions, the host-key trust file, authority
 * records and the random seed. Include this one header; the units behind it are below.
 */
#pragma once

#include "storage/host_ca_store.h"   /* authority records and their listing */
#include "storage/host_keys.h"       /* trust-file lookup and store */
#include "storage/name_listing.h"    /* listing handles */
#include "storage/random_seed.h"     /* the seed file */
#include "storage/saved_sessions.h"  /* save_settings, load_settings, get_sesslist */
#include "storage/session_settings.h" /* settings file handles */
#include "storage/storage_paths.h"   /* make_filename, make_session_filename */
#include "settings/resource_list.h"  /* provide_xrm_string */
