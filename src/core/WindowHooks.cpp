/*
 * Holds the single WindowHooks instance, created on first call.
 */
#include "core/WindowHooks.h"

namespace tq {

WindowHooks& hooks() {
    static WindowHooks h;
    return h;
}

} // namespace tq
