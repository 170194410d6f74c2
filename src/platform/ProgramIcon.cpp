#include "platform/ProgramIcon.h"

#include <QString>

// The resources are compiled into this static library: registering them here keeps the linker
// from dropping them.
static void registerResources() { Q_INIT_RESOURCE(resources); }

namespace tq::platform {

const QIcon& programIcon() {
    static const QIcon icon = [] {
        registerResources();
        QIcon i;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/icons/tolmarquesta-%1.png").arg(size), QSize(size, size));
        return i;
    }();
    return icon;
}

} // namespace tq::platform
