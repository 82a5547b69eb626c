/*
 * Authority records: the key blob in base64 on one line, the validity expression
 * percent-encoded (so no byte of it can break the line), and the RSA permissions as 1 or 0.
 * Older records list host patterns on MatchHosts lines, which the cert_expr builder joins.
 */
#include "storage/host_ca_store.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "base/base64.h"
#include "base/internal_export.h"
#include "base/memory.h"
#include "base/percent.h"
#include "base/strutils.h"
#include "crypto/cert_expr.h"
#include "platform/files.h"
#include "settings/settings_io.h"
#include "storage/storage_files.h"
#include "storage/stored_lines.h"

namespace {

struct PermissionLine {
    const char *key;
    bool ca_options::*flag;
};

constexpr PermissionLine permission_lines[] = {
    {"PermitRSASHA1", &ca_options::permit_rsa_sha1},
    {"PermitRSASHA256", &ca_options::permit_rsa_sha256},
    {"PermitRSASHA512", &ca_options::permit_rsa_sha512},
};

/* Reading one record: later lines of a key replace earlier ones, except MatchHosts. */
struct RecordReader {
    host_ca *hca;
    bool has_validity;
    cert_expr_builder *old_patterns;

    void take(ptrlen key, const char *value)
    {
        const ptrlen text = ptrlen_from_asciz(value);
        if (ptrlen_eq_string(key, "PublicKey")) {
            if (hca->ca_public_key)
                strbuf_free(hca->ca_public_key);
            hca->ca_public_key = base64_decode_sb(text);
        } else if (ptrlen_eq_string(key, "Validity")) {
            sfree(hca->validity_expression);
            hca->validity_expression = strbuf_to_str(percent_decode_sb(text));
            has_validity = true;
        } else if (ptrlen_eq_string(key, "MatchHosts")) {
            cert_expr_builder_add(old_patterns, value);
        } else {
            for (const PermissionLine &line : permission_lines)
                if (ptrlen_eq_string(key, line.key))
                    hca->opts.*line.flag = settings_atoi(value) != 0;
        }
    }
};

void read_record(FILE *fp, const char *path, host_ca *hca)
{
    RecordReader reader = {hca, false, cert_expr_builder_new()};
    while (char *line = read_stored_line(fp, path)) {
        if (char *eq = strchr(line, '=')) {
            eq[1 + strcspn(eq + 1, "\r\n")] = '\0';
            reader.take(make_ptrlen(line, eq - line), eq + 1);
        }
        sfree(line);
    }
    if (!reader.has_validity) {
        sfree(hca->validity_expression);
        hca->validity_expression = cert_expr_expression(reader.old_patterns);
    }
    cert_expr_builder_free(reader.old_patterns);
}

void write_record(FILE *fp, const host_ca *hca)
{
    strbuf *record = strbuf_new();
    host_ca_write_record(BinarySink_UPCAST(record), hca);
    fwrite(record->text, 1, record->len, fp);
    strbuf_free(record);
}

/* Makes the root and then the host CA folder; null, or the message for the first failure. */
char *make_folders()
{
    for (StorageItem folder : {StorageItem::Root, StorageItem::HostCADir}) {
        char *path = make_filename(folder, nullptr);
        char *error = make_dir_path(path, 0700);
        char *message = error ? dupprintf("Unable to save CA record: making directory '%s': %s",
                                          path, error)
                              : nullptr;
        sfree(error);
        sfree(path);
        if (message)
            return message;
    }
    return nullptr;
}

char *save_into(const StoragePlace &place, const host_ca *hca)
{
    StagedFile staged;
    if (const int error = staged_create_unique(&staged, place.dirfd, place.leaf))
        return dupprintf("Unable to save CA record: opening file '%s': %s", place.path,
                         strerror(error));
    write_record(staged.fp, hca);
    const StageResult result = staged_commit(&staged);
    if (result.failed_step == StageStep::Write)
        return dupprintf("Unable to save CA record: writing file '%s': %s", place.path,
                         strerror(result.error));
    if (result.failed_step == StageStep::Rename)
        return dupprintf("Unable to save CA record: renaming file '%s': %s", place.path,
                         strerror(result.error));
    return nullptr;
}

bool has_name(const char *name)
{
    return name && *name;
}

}  // namespace

KX_INTERNAL void host_ca_write_record(BinarySink *bs, const host_ca *hca)
{
    put_datapl(bs, ptrlen_from_asciz("PublicKey="));
    if (hca->ca_public_key)
        base64_encode_bs(bs, ptrlen_from_strbuf(hca->ca_public_key), 0);
    put_datapl(bs, ptrlen_from_asciz("\nValidity="));
    if (hca->validity_expression)
        percent_encode_bs(bs, ptrlen_from_asciz(hca->validity_expression), nullptr);
    put_byte(bs, '\n');
    for (const PermissionLine &line : permission_lines)
        put_fmt(bs, "%s=%d\n", line.key, hca->opts.*line.flag ? 1 : 0);
}

host_ca *host_ca_load(const char *name)
{
    StoragePlace place;
    FILE *fp = storage_place_open(&place, StorageItem::HostCA, name)
                   ? storage_fopen_read(place.dirfd, place.leaf)
                   : nullptr;
    host_ca *hca = nullptr;
    if (fp) {
        hca = host_ca_new();
        hca->name = dupstr(name ? name : "");
        read_record(fp, place.path, hca);
        fclose(fp);
    }
    storage_place_close(&place);
    return hca;
}

char *host_ca_save(const host_ca *hca)
{
    if (!has_name(hca->name))
        return dupstr("CA record must have a name");
    if (char *message = make_folders())
        return message;
    StoragePlace place;
    char *message = storage_place_open(&place, StorageItem::HostCA, hca->name)
                        ? save_into(place, hca)
                        : dupprintf("Unable to save CA record: opening file '%s': %s",
                                    place.path, strerror(errno));
    storage_place_close(&place);
    return message;
}

char *host_ca_delete(const char *name)
{
    if (!has_name(name))
        return dupstr("CA record must have a name");
    StoragePlace place;
    char *message = nullptr;
    if (!storage_place_open(&place, StorageItem::HostCA, name) ||
        unlinkat(place.dirfd, place.leaf, 0) < 0)
        message = dupprintf("Unable to delete file '%s'", place.path);
    storage_place_close(&place);
    return message;
}
