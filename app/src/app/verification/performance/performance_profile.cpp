/*
 * performanceProfile (performance_profile.h).
 */
#include "app/verification/performance/performance_profile.h"

namespace app::verification {

std::string PerformanceProfile::reportName() const { return large ? name : "standard"; }

PerformanceProfile performanceProfile(const std::optional<std::string> &name,
                                      const std::optional<std::string> &baseline)
{
    PerformanceProfile profile;
    profile.name = name.value_or("standard");
    profile.varied = profile.name == "large-mixed-varied";
    profile.mixed = profile.varied || profile.name == "large-mixed";
    profile.large = profile.mixed || profile.name == "large";
    profile.baseline = baseline == "1";
    profile.bytesPerChild = profile.large ? 25165824 : 8388608;
    profile.minimumFloodSeconds = profile.large ? 30 : 0;
    profile.sampleInterval = profile.large ? 2.5 : 0.15;
    profile.floodTimeout = profile.large ? 70 : 45;
    return profile;
}

} // namespace app::verification
