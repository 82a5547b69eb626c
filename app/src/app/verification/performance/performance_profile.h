/*
 * The performance run's profile: the name from the environment, its three flags and the
 * parameters the large flag chooses, with the baseline flag that waives the timing budgets.
 */
#pragma once

#include <optional>
#include <string>

namespace app::verification {

struct PerformanceProfile {
    std::string name; // handed to every output child as it was given
    bool large = false;
    bool mixed = false;
    bool varied = false;
    bool baseline = false;
    long long bytesPerChild = 0;
    int minimumFloodSeconds = 0;
    double sampleInterval = 0;
    double floodTimeout = 0;

    // The report's name: the large profiles by name, every other one "standard".
    std::string reportName() const;
};

// From APP_PERFORMANCE_PROFILE (absent: "standard") and APP_PERFORMANCE_BASELINE (true only
// for exactly "1").
PerformanceProfile performanceProfile(const std::optional<std::string> &name,
                                      const std::optional<std::string> &baseline);

} // namespace app::verification
