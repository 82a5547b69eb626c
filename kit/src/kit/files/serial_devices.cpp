/*
 * SerialDeviceDiscovery (serial_devices.h). The port test reads /sys/class/tty instead of opening
 * the device, because opening a serial line can change its modem lines. The 8250 driver makes
 * ttyS entries for absent ports and marks them with UART type 0 ("unknown").
 */
#include "kit/files/serial_devices.h"

#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>

namespace kit {

namespace {

constexpr std::array<std::string_view, 3> serialPrefixes{"ttyS", "ttyUSB", "ttyACM"};

bool isSerialName(std::string_view name)
{
    bool prefixed = std::ranges::any_of(serialPrefixes, [&](std::string_view prefix) {
        return name.size() > prefix.size() && name.starts_with(prefix);
    });
    return prefixed && name.find('/') == std::string_view::npos && !common::containsUnsafeDisplayScalar(name);
}

} // namespace

std::vector<std::string> SerialDeviceDiscovery::paths(const std::vector<std::string> &names,
                                                      const PortTest &isPort)
{
    std::vector<std::string> out;
    for (const auto &name : names) {
        if (!isSerialName(name))
            continue;
        std::string path = "/dev/" + name;
        if (isPort(path))
            out.push_back(std::move(path));
    }
    std::ranges::stable_sort(
        out, [](const std::string &a, const std::string &b) { return text::compareForDisplay(a, b) < 0; });
    return out;
}

bool SerialDeviceDiscovery::answersAsPort(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    std::filesystem::path sys =
        std::filesystem::path("/sys/class/tty") / std::filesystem::path(path).filename();
    std::error_code ec;
    if (!std::filesystem::exists(sys / "device", ec))
        return false;
    std::ifstream type(sys / "type");
    int uartType = 0;
    if (!type)
        return true; // USB and ACM ports report no UART type
    return static_cast<bool>(type >> uartType) && uartType != 0;
}

std::vector<std::string> SerialDeviceDiscovery::scan()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec)
        names.clear(); // as if /dev could not be listed at all
    return paths(names, answersAsPort);
}

} // namespace kit
