/*
 * Records of trusted host certification authorities, one file per authority in the host CA
 * folder (the "key=value" lines of PublicKey, Validity and the three RSA permissions), read
 * into and written from the host_ca record of crypto/host_ca.h.
 */
#pragma once

#include "base/marshal.h"
#include "crypto/host_ca.h"

/* The record's text as host_ca_save writes it; the application's trust store writes the same. */
void host_ca_write_record(BinarySink *bs, const host_ca *hca);

/* A new record read from the authority's file, or null when it cannot be opened. */
host_ca *host_ca_load(const char *name);
/* Null on success, else an owned message; the old record is kept on failure. */
char *host_ca_save(const host_ca *hca);
/* Null on success, else an owned message. */
char *host_ca_delete(const char *name);

/* The stored authority names are listed by enum_dir_start(StorageItem::HostCADir). */
