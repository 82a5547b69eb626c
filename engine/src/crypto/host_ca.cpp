/*
 * Creation with the default signature options and release of host-CA records; the key's
 * strbuf wipes itself when freed.
 */
#include "crypto/host_ca.h"

#include "base/internal_export.h"
#include "base/memory.h"

KX_INTERNAL host_ca *host_ca_new()
{
    host_ca *hca = snew(host_ca);
    hca->name = nullptr;
    hca->ca_public_key = nullptr;
    hca->validity_expression = nullptr;
    // Only the SHA-2 RSA signatures until the stored options say otherwise.
    hca->opts = {false, true, true};
    return hca;
}

KX_INTERNAL void host_ca_free(host_ca *hca)
{
    sfree(hca->name);
    sfree(hca->validity_expression);
    if (hca->ca_public_key)
        strbuf_free(hca->ca_public_key);
    sfree(hca);
}
