/*
 * Resolves the settings file on every call, so a changed override or environment takes effect at
 * once. GetSetting then reads one key from the section appKey + "\Settings" of whatever file that
 * resolution gives.
 */
#include "platform/Registry.h"

#include <cstdlib>

#include "platform/Profile.h"

namespace tq::platform {

namespace {
std::string& overrideFile() {
    static std::string f;
    return f;
}

std::string fromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
} // namespace

std::string registryFile() {
    if (!overrideFile().empty()) return overrideFile();
    std::string f = fromEnv("TOLMARQUESTA_REGISTRY");
    if (!f.empty()) return f;
    std::string config = fromEnv("XDG_CONFIG_HOME");
    // With HOME unset as well, this gives "/.config", so the file becomes
    // "/.config/Tolmarquesta/registry.ini".
    if (config.empty()) config = fromEnv("HOME") + "/.config";
    return config + "/Tolmarquesta/registry.ini";
}

void setRegistryFile(const std::string& file) { overrideFile() = file; }

std::string GetSetting(const std::string& appKey, const std::string& key, const std::string& def) {
    return GetProfileString(registryFile(), appKey + "\\Settings", key, def);
}

} // namespace tq::platform
