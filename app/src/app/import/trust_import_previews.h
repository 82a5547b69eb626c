/*
 * HostKeyImportPreview and HostCAImportPreview: a Windows export's cached host keys or host
 * certification authorities, decoded and compared with the trust stores, under review before
 * anything is trusted. Each preview has a fresh id, which an approval must name.
 */
#pragma once

#include "kit/trust/host_ca_trust_store.h"
#include "kit/trust/host_key_trust_store.h"
#include "kit/base/uuid.h"

#include <string>
#include <vector>

namespace app {

struct HostKeyImportPreview {
    kit::Uuid id = kit::Uuid::random();
    std::string sourceName; // the file's last path component
    kit::HostKeyTrustReview review;
    std::vector<std::string> notices; // the decoder's, in order
};

struct HostCAImportPreview {
    kit::Uuid id = kit::Uuid::random();
    std::string sourceName;
    std::vector<kit::HostCATrustRow> rows; // in decoder order
    std::vector<std::string> notices;
};

} // namespace app
