/*
 * KX_INTERNAL: marks, at their definitions, the few internal functions that the model module
 * (kit) calls, so that the shared engine library exports them beside the kx_ interface: the
 * host-CA record writer and what building a record takes (host_ca_new and _free, strbuf_new and
 * _free, BinarySink_put_data, dupstr). The application then links the engine once, through that
 * library; the helpers and tests link the static archive.
 */
#pragma once

#if defined(KX_BUILDING_ENGINE)
#define KX_INTERNAL __attribute__((visibility("default")))
#else
#define KX_INTERNAL
#endif
