#include "appicon.h"

#include <QString>

QIcon applicationIcon()
{
    // The sizes packaging/CMakeLists.txt renders and embeds under :/appicon/.
    static const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (int size : sizes)
        icon.addFile(QStringLiteral(":/appicon/talvenor-%1.png").arg(size), QSize(size, size));
    return icon;
}
