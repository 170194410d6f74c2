#pragma once
// The per-user application settings that the program reads and never writes: an INI file with
// one section "<application key>\Settings" per application key. Absent values take their
// defaults.
//
// The file is $TOLMARQUESTA_REGISTRY when that is set, else
// $XDG_CONFIG_HOME/Tolmarquesta/registry.ini (~/.config/Tolmarquesta/registry.ini).
#include <string>

namespace tq::platform {

std::string GetSetting(const std::string& appKey, const std::string& key, const std::string& def);

// The file in use.
std::string registryFile();
// Points the settings at another file ("" goes back to the usual place); for tests.
void setRegistryFile(const std::string& file);

} // namespace tq::platform
