/*
 * Keeps one program-wide Notices, built on first use; resetting replaces it whole.
 */
#include "core/Notices.h"

namespace tq {

Notices& notices() {
    static Notices n;
    return n;
}

void resetNotices() { notices() = Notices{}; }

} // namespace tq
