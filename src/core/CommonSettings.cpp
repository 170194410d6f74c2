/*
 * Keeps the one CommonSettings behind a function-local static pointer; cs() dereferences it, and
 * resetCommonSettings() replaces it with a fresh default object.
 */
#include "core/CommonSettings.h"

#include <memory>

namespace tq {

namespace {
std::unique_ptr<CommonSettings>& instance() {
    static std::unique_ptr<CommonSettings> s = std::make_unique<CommonSettings>();
    return s;
}
} // namespace

CommonSettings& cs() { return *instance(); }

void resetCommonSettings() { instance() = std::make_unique<CommonSettings>(); }

} // namespace tq
