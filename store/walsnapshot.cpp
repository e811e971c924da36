#include "walsnapshot.h"

#include "storeerror.h"

#include <QDir>
#include <QFile>

bool WalSnapshot::isWalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    // Bytes 18 and 19 are the write and read versions: 2 in WAL mode.
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
           && header.at(18) == 2 && header.at(19) == 2;
}

WalSnapshot::WalSnapshot(const QString& path)
{
    const auto failure = [&path](const QString& reason) {
        return StoreError(QStringLiteral("Не удалось прочитать файл «%1» (%2).")
                              .arg(QDir::toNativeSeparators(path), reason));
    };
    if (!m_folder.isValid())
        throw failure(m_folder.errorString());
    m_copyPath = m_folder.filePath(QStringLiteral("snapshot.db"));
    // A -wal written between the two copies only adds frames the copy of the file does not
    // count on: SQLite reads the copies as the file stood at some moment or refuses them.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile source(path + suffix);
        if (!suffix.isEmpty() && !source.exists())
            continue;
        if (!source.copy(m_copyPath + suffix))
            throw failure(source.errorString());
    }
}
