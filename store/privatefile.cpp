/*
 * Creates new files that must neither replace anything nor stay behind half written. writeNew()
 * and copyNew() both hand createWith() a function that supplies the bytes; createWith() opens the
 * file, runs that function, syncs, closes, and removes the file if a step failed. The optional
 * reason is written only on failure.
 */
#include "privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace PrivateFile {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Looks for the cause after the open has failed, in order: the name is taken, the folder is
// missing, the folder is not writable. isSymLink() also catches a link to a missing target, for
// which exists() is false.
QString whyNotCreated(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (info.exists() || info.isSymLink())
        return QStringLiteral("Файл «%1» уже существует: выберите другое имя.").arg(shown(path));
    if (!folder.isDir())
        return QStringLiteral("Папка «%1» не существует: выберите другую папку.")
            .arg(shown(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("Нет права на запись в папку «%1»: выберите другую папку.")
            .arg(shown(folder.filePath()));
    return QStringLiteral("Не удалось создать файл «%1» (%2).").arg(shown(path), file.errorString());
}

bool openNew(QFile& file)
{
#ifdef Q_OS_WIN
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    // The rights are given at creation, so the file never exists with wider ones; the umask can
    // only remove rights.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions());
#endif
}

bool syncToDisk(QFile& file)
{
    // flush() hands Qt's buffer to the system and must come first, since fsync covers only what
    // the system already has.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return true;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Writes what fill puts into the new file; fill returns false when it could not.
template <typename Fill> bool createWith(const QString& path, QString* reason, Fill&& fill)
{
    QFile file(path);
    // Created exclusively: an existing file is never overwritten, not even by a race.
    if (path.isEmpty() || !openNew(file)) {
        if (reason)
            *reason = path.isEmpty() ? QStringLiteral("Не указано имя файла.") : whyNotCreated(path, file);
        return false;
    }
    QString failure;
    const bool written = fill(file, failure) && syncToDisk(file);
    // Read before close(), which resets the error state. The check of file.error() after it
    // catches a failure of the close itself.
    const QString error = failure.isEmpty() ? file.errorString() : QString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        if (reason)
            *reason = failure.isEmpty()
                          ? QStringLiteral("Не удалось записать файл «%1»: проверьте, есть ли место на "
                                           "диске (%2).")
                                .arg(shown(path), error)
                          : failure;
        return false;
    }
    return true;
}

} // namespace

QFileDevice::Permissions permissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool restrict(QFileDevice& file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return true;
#else
    return file.setPermissions(permissions());
#endif
}

bool writeNew(const QString& path, const QByteArray& bytes, QString* reason)
{
    return createWith(path, reason,
                      [&bytes](QFile& file, QString&) { return file.write(bytes) == bytes.size(); });
}

bool copyNew(const QString& source, const QString& destination, QString* reason)
{
    // The source is opened first, so an unreadable one leaves no destination behind.
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason =
                QStringLiteral("Не удалось прочитать файл «%1» (%2).").arg(shown(source), from.errorString());
        return false;
    }
    return createWith(destination, reason, [&from, &source](QFile& file, QString& failure) {
        while (!from.atEnd()) {
            const QByteArray chunk = from.read(1 << 20);
            if (chunk.isEmpty() && from.error() != QFileDevice::NoError) {
                // Setting failure names the source as the cause; a failed write leaves it empty,
                // and createWith() then blames the destination.
                failure = QStringLiteral("Не удалось прочитать файл «%1» (%2).")
                              .arg(shown(source), from.errorString());
                return false;
            }
            if (file.write(chunk) != chunk.size())
                return false;
        }
        return true;
    });
}

} // namespace PrivateFile
