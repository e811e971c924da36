/*
 * Chooses the folders where file dialogs start and where a report is saved. programFolder() finds
 * or creates the program's own folder inside the documents folder and proves it writable;
 * firstFolder() turns its refusal into a fallback with an explanation, while reportFolder() turns
 * to it only when the executable's folder refuses writing. No state is kept, so each call looks at
 * the disk again.
 */
#include "firstfolder.h"

#include "platform.h"
#include "writablefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString FolderName = QStringLiteral("Talvenor");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// The documents folder when it is a folder, else the home folder; the sentence says why the
// first folder is not used and where the dialogs open instead.
FirstFolder fallback(const QString& documents, const QString& why)
{
    // The documents folder can still serve when only the program's folder inside it failed.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return {shown(documents),
                QStringLiteral("%1 Файлы открываются и сохраняются в папке документов «%2».")
                    .arg(why, shown(documents))};
    return {shown(QDir::homePath()),
            QStringLiteral("%1 Файлы открываются и сохраняются в домашней папке «%2».")
                .arg(why, shown(QDir::homePath()))};
}

} // namespace

FirstFolder firstFolder(const QString& documentsDir)
{
    const QString documents = QDir::fromNativeSeparators(documentsDir);
    // Handled before programFolder(), whose single sentence for an empty or missing folder would
    // quote an empty name here.
    if (documents.isEmpty())
        return fallback(documents, QStringLiteral("Система не называет папку документов."));
    if (!QFileInfo(documents).isDir())
        return fallback(documents, QStringLiteral("Папки документов «%1» нет.").arg(shown(documents)));

    QString problem;
    const QString folder = programFolder(documents, &problem);
    // An empty result always comes with problem filled in, so the fallback has its explanation.
    if (folder.isEmpty())
        return fallback(documents, problem);
    return {shown(folder), QString()};
}

// Returns an empty string on refusal, with the cause in problem if given; success clears problem,
// so an old sentence does not linger.
QString programFolder(const QString& documentsDir, QString* problem)
{
    const auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return QString();
    };
    const QString documents = QDir::fromNativeSeparators(documentsDir);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        return refuse(QStringLiteral("Папки документов «%1» нет.").arg(shown(documents)));
    const QString folder = QDir(documents).filePath(FolderName);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return refuse(
            QStringLiteral("Папку «%1» создать нельзя: под этим именем лежит файл.").arg(shown(folder)));
    // A failed mkdir is accepted when the folder is there on a second look, as when another
    // process created it in between. A new folder is for its owner only.
    if (!info.exists() && !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("Папку «%1» не удалось создать: проверьте права на папку документов.")
                          .arg(shown(folder)));
    // Checked for an existing folder as well, since being there says nothing about write access.
    if (!isWritableFolder(folder))
        return refuse(
            QStringLiteral("В папку «%1» нельзя записывать: проверьте права на неё.").arg(shown(folder)));
    if (problem)
        problem->clear();
    return folder;
}

FirstFolder firstFolder(const Platform& platform)
{
    return firstFolder(platform.documentsDir());
}

QString reportFolder(const QString& executableDir, const QString& documentsDir, QString* problem)
{
    if (isWritableFolder(executableDir))
        return executableDir;
    const QString documents = QDir::fromNativeSeparators(documentsDir);
    // programFolder() refuses a missing documents folder, so mkpath() creates it first; the empty
    // name is ruled out before that.
    const QString folder =
        documents.isEmpty() || !QDir().mkpath(documents) ? QString() : programFolder(documents);
    // The trailing separator is added before conversion, so it becomes native with the rest.
    if (!folder.isEmpty())
        return QDir::toNativeSeparators(folder + QLatin1Char('/'));
    if (problem)
        *problem = QStringLiteral("Отчет не сохранен: в папку программы «%1» нельзя записывать, а папку "
                                  "«%2» в документах не удалось создать. Проверьте права на папку "
                                  "документов или запустите программу из папки, доступной для записи.")
                       .arg(QDir::toNativeSeparators(QDir::cleanPath(executableDir)),
                            documents.isEmpty() ? FolderName : shown(QDir(documents).filePath(FolderName)));
    return {};
}

QString dialogStartFolder(const QString& rememberedFolder, const QString& documentsDir)
{
    // A remembered folder may have been deleted or unplugged since, and then the default is worked
    // out afresh; its explanatory sentence is dropped here.
    if (!rememberedFolder.isEmpty() && QFileInfo(QDir::fromNativeSeparators(rememberedFolder)).isDir())
        return rememberedFolder;
    return firstFolder(documentsDir).path;
}
