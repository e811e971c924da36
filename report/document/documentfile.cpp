/*
 * Saves bytes through QSaveFile and reports a failed open, write or commit as a DocumentError.
 */
#include "documentfile.h"

#include "documenterror.h"

#include <QDir>
#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw DocumentError(QStringLiteral("Не удалось сохранить документ в файл «%1». Проверьте, что "
                                       "папка существует и открыта для записи, а на диске есть "
                                       "место, или выберите другую папку (%2).")
                            .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

void writeDocumentFile(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    // A partial write counts as a failure too.
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(path, reason);
    }
    // Until commit succeeds, a file already at path stays as it was.
    if (!file.commit())
        fail(path, file.errorString());
}
