/*
 * ImportedHostCA's record text through the engine's host_ca_write_record (storage/), the writer
 * the helper programs use for the same files, and its fingerprint (key_fingerprint.h).
 */
#include "kit/trust/imported_host_ca.h"

#include "kit/trust/key_fingerprint.h"

#include "tidewell/internal/memory.h"
#include "tidewell/internal/public_keys.h"
#include "tidewell/internal/storage.h"

namespace kit {

std::string ImportedHostCA::fileContents() const
{
    host_ca *record = host_ca_new();
    record->ca_public_key = strbuf_new();
    put_data(record->ca_public_key, blob.data(), blob.size());
    record->validity_expression = dupstr(validity.c_str());
    record->opts = {false, permitRSASHA256, permitRSASHA512};
    strbuf *text = strbuf_new();
    host_ca_write_record(BinarySink_UPCAST(text), record);
    std::string contents(text->text, text->len);
    strbuf_free(text);
    host_ca_free(record);
    return contents;
}

std::string ImportedHostCA::fingerprint() const { return sha256Fingerprint(blob); }

} // namespace kit
