/*
 * SerialDeviceDiscovery: the serial devices that the serial-line field, the device picker and
 * the Windows import's device binding offer: /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* that are
 * character devices answering as real ports, in display order.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct SerialDeviceDiscovery {
    using PortTest = std::function<bool(const std::string &path)>;

    // Lists /dev; an unreadable /dev gives an empty list, an entry that cannot be examined is
    // skipped. Never fails.
    static std::vector<std::string> scan();

    // The filtering and sorting step of scan(): keeps serial-port names (no "/" and no control
    // character), makes them /dev paths, keeps those `isPort` accepts and sorts them for display
    // (equal ones in listing order).
    static std::vector<std::string> paths(const std::vector<std::string> &names, const PortTest &isPort);

    // The test scan() uses: the path itself (not a link's target) is a character device, and the
    // kernel lists a device behind it whose UART type, where it reports one, is known.
    static bool answersAsPort(const std::string &path);
};

} // namespace kit
