/*
 * JSON coding of ProxyOptions (proxy_options.h).
 */
#include "kit/proxy_options.h"

namespace kit {

ProxyOptions ProxyOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    ProxyOptions p;
    p.method = o.required<ProxyMethod>("method");
    p.host = o.required<std::string>("host");
    p.port = o.required<std::int64_t>("port");
    p.remoteDNS = o.required<bool>("remoteDNS");
    p.includeLocalhost = o.required<bool>("includeLocalhost");
    p.excludeHosts = o.ifPresent<std::string>("excludeHosts");
    p.jumpUsername = o.ifPresent<std::string>("jumpUsername");
    p.jumpPrivateKeyPath = o.ifPresent<std::string>("jumpPrivateKeyPath");
    return p;
}

Json ProxyOptions::toJson() const
{
    Json j = {
        {"method", encodeJson(method)},
        {"host", host},
        {"port", port},
        {"remoteDNS", remoteDNS},
        {"includeLocalhost", includeLocalhost},
    };
    putIfPresent(j, "excludeHosts", excludeHosts);
    putIfPresent(j, "jumpUsername", jumpUsername);
    putIfPresent(j, "jumpPrivateKeyPath", jumpPrivateKeyPath);
    return j;
}

} // namespace kit
