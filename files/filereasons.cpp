/*
 * Turns a NativeFile::Result, or a refusal the caller has already established, into Russian text
 * for the user. Two functions switch over the same fault codes: ofFault builds a whole sentence
 * with advice through cannotWrite, while causeOf returns a bare clause without a closing full
 * stop, to be set into another sentence. The remaining functions each give one fixed sentence,
 * most of them around a path. No state is kept and no file is opened or changed here.
 */
#include "filereasons.h"

#include <QDir>
#include <QFileInfo>

namespace FileReasons {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString folderOf(const QString& path)
{
    // The path is made absolute first, so a bare "report.pdf" still names a real folder, the
    // current one, instead of ".".
    return shown(QFileInfo(path).absolutePath());
}

// Every sentence about a write starts alike, so that the file is named first.
QString cannotWrite(const QString& path, const QString& why)
{
    // Both places are filled by one arg call, so a "%2" inside a file name stays as it is; chained
    // calls would put the reason there. The reason follows a colon, so it starts in lower case and
    // brings its own full stop.
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown(path), why);
}

} // namespace

QString noName()
{
    return QStringLiteral("Не указано имя файла.");
}

QString ofFault(const QString& path, const NativeFile::Result& result)
{
    using NativeFile::Fault;
    switch (result.fault) {
    case Fault::None:
        // Success gives an empty string, not a sentence.
        return {};
    case Fault::Exists:
        return cannotWrite(path, QStringLiteral("файл с таким именем уже существует. Выберите другое имя."));
    case Fault::NoFolder:
        return cannotWrite(
            path, QStringLiteral("папка «%1» не существует. Выберите другую папку.").arg(folderOf(path)));
    case Fault::NoRight:
        return cannotWrite(path, QStringLiteral("нет права на запись в папку «%1». Выберите другую папку "
                                                "или попросите права на запись (%2).")
                                     .arg(folderOf(path), result.words));
    case Fault::NoSpace:
        return cannotWrite(path, QStringLiteral("на диске не хватило места. Освободите место или выберите "
                                                "другой диск и повторите; прежний файл не изменён (%1).")
                                     .arg(result.words));
    case Fault::NameTooLong:
        return cannotWrite(path, QStringLiteral("имя файла или путь к нему слишком длинные. Выберите имя "
                                                "короче или папку ближе к началу диска."));
    case Fault::IsFolder:
        return isFolder(path);
    // Named instead of a default label, so that a compiler can warn when a new Fault has no case
    // here. The general sentence after the switch also catches a value outside the list.
    case Fault::Other:
        break;
    }
    return cannotWrite(path, QStringLiteral("повторите или выберите другую папку; прежний файл не "
                                            "изменён (%1).")
                                 .arg(result.words));
}

QString causeOf(const QString& path, const NativeFile::Result& result)
{
    using NativeFile::Fault;
    // The space and brackets travel with the words: "Permission denied" becomes " (Permission
    // denied)", and empty words leave no "()" behind in the clause.
    const QString words = result.words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.words);
    switch (result.fault) {
    case Fault::None:
        return {};
    case Fault::Exists:
        return QStringLiteral("под именем «%1» уже что-то лежит").arg(shown(path));
    case Fault::NoFolder:
        return QStringLiteral("папки «%1» нет").arg(folderOf(path));
    case Fault::NoRight:
        return QStringLiteral("нет права на запись в папку «%1»%2").arg(folderOf(path), words);
    case Fault::NoSpace:
        // The one failure told without a path, since the disk is at fault and not the name.
        return QStringLiteral("на диске не хватило места%1").arg(words);
    case Fault::NameTooLong:
        return QStringLiteral("имя файла «%1» или путь к нему слишком длинные").arg(shown(path));
    case Fault::IsFolder:
        return QStringLiteral("под именем «%1» лежит папка").arg(shown(path));
    case Fault::Other:
        break;
    }
    return QStringLiteral("файл «%1» записать не удалось%2").arg(shown(path), words);
}

QString isFolder(const QString& path)
{
    return cannotWrite(path, QStringLiteral("под этим именем лежит папка. Выберите другое имя файла."));
}

QString readOnly(const QString& path)
{
    return cannotWrite(path, QStringLiteral("файл под этим именем защищён от записи (только для чтения). "
                                            "Снимите защиту в свойствах файла или выберите другое имя."));
}

QString notAFile(const QString& path)
{
    return cannotWrite(path, QStringLiteral("под этим именем лежит не обычный файл (устройство, канал "
                                            "или сокет). Выберите другое имя файла."));
}

QString wouldReplaceRecord(const QString& path)
{
    return cannotWrite(path, QStringLiteral("под этим именем лежит файл оценки или данных программы, и "
                                            "он был бы потерян. Выберите другое имя файла."));
}

QString cannotRead(const QString& path, const QString& words)
{
    // Built apart from cannotWrite, whose opening speaks of writing.
    return QStringLiteral("Не удалось прочитать файл «%1» (%2).").arg(shown(path), words);
}

} // namespace FileReasons
