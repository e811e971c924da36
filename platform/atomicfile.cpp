/*
 * Chains open, write and commit so that the first failure skips the rest and becomes one sentence.
 */
#include "atomicfile.h"

#include <QDir>
#include <QSaveFile>

QString writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // A short write never reaches commit(), leaving path untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return {};
    return QStringLiteral("Не удалось записать файл «%1» (%2). Проверьте, что папка существует "
                          "и доступна для записи и что на диске есть место.")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}
