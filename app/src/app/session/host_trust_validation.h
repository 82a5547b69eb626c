/*
 * The engine's judgement of imported trust: a cached host key against its cache text, a host
 * certification authority's key and its host-match expression. Trust imports ask it of every
 * record while decoding and again before anything is written.
 */
#pragma once

#include "kit/trust/imported_host_ca.h"
#include "kit/trust/imported_host_key.h"

namespace app {

// Main thread only.
bool validateImportedHostKey(const kit::ImportedHostKey &key);
bool validateImportedHostCA(const kit::ImportedHostCA &authority);

} // namespace app
