/*
 * What the application tells a helper through its environment: the event channel's descriptor
 * (TIDEWELL_EVENT_FD), the five TIDEWELL_NATIVE_ flags, the transport line
 * (TIDEWELL_TRANSPORT_OPTIONS, read with kit's decoder) and the storage folder (ZIVADURO, which
 * the engine's storage code reads itself). Reading takes the seven variables out of the
 * environment, so nothing the helper runs inherits them, and makes the descriptor close-on-exec.
 */
#pragma once

#include "kit/records/transport_overrides.h"

#include <optional>
#include <string>

namespace helper {

struct NativeFlags {
    bool serial = false;
    bool rekey = false;
    bool hostKeys = false;
    bool authentication = false;
    bool warnings = false;
};

struct HelperEnvironment {
    std::optional<int> eventDescriptor; // an open socket, now close-on-exec
    NativeFlags native;
    std::optional<kit::TransportOverrides> transport;
    std::string storageFolder; // empty when ZIVADURO is unset

    // Throws FatalError when a transport line is present but unreadable: the helper would
    // otherwise connect with settings the user did not choose.
    static HelperEnvironment take();
};

} // namespace helper
