/*
 * Turns an SQLite result code and the engine's message into one sentence for the user. Both forms
 * of of() meet in the one that takes a number: the QSqlError form draws the code and the words out
 * of the error and passes them on. The low byte of the code chooses the sentence, the path is put
 * into it, and the words from bracketed() follow before the closing stop. primaryCode() and
 * isBusy() give the reason alone, without a text. Nothing here keeps state between calls.
 */
#include "sqlitereasons.h"

#include <QDir>
#include <QSqlError>

#include <sqlite3.h>

namespace SqliteReasons {

QString bracketed(const QString& engineWords)
{
    QString words = engineWords.simplified();
    // Its own brackets («btreeInitPage() returns…») would stand inside ours.
    words.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    // Takes off a whole run of closing stops: "disk I/O error." gives " (disk I/O error)", and a
    // text of stops alone ends up empty and gets no brackets.
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(words);
}

int primaryCode(const QSqlError& error)
{
    // The code comes as text. When it is not a number the result is 0, which is SQLITE_OK and so
    // matches no failure.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The low byte is the primary code: SQLITE_READONLY_DBMOVED is 1032, and 1032 & 0xff is 8,
    // SQLITE_READONLY.
    return ok ? code & 0xff : 0;
}

bool isBusy(const QSqlError& error)
{
    // Compared by primary code so that extended forms count too: SQLITE_BUSY_SNAPSHOT, 517, gives
    // 5, SQLITE_BUSY.
    const int code = primaryCode(error);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString of(const QSqlError& error, const QString& path)
{
    bool ok = false;
    // Kept whole and not cut by primaryCode(): the read-only case needs the extended code to tell
    // a moved file from a protected one.
    const int code = error.nativeErrorCode().toInt(&ok);
    // The engine's own words; the driver's ("Unable to execute statement") add nothing.
    QString words = error.databaseText();
    if (words.isEmpty())
        words = error.driverText();
    // A code that could not be read goes on as 0 and ends in the general sentence of the default
    // case.
    return of(ok ? code : 0, words, path);
}

QString of(int code, const QString& engineWords, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString words = bracketed(engineWords);
    QString sentence;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        sentence = QStringLiteral("Файл «%1» занят: он сейчас записывается другой программой или другим "
                                  "окном, где он открыт. Подождите немного и повторите действие; если это "
                                  "не поможет, закройте ту программу");
        break;
    case SQLITE_ERROR:
        // A table or column of another shape, a view in place of a table.
        sentence = QStringLiteral("Файл «%1» устроен не так, как ожидает программа: возможно, он создан "
                                  "или изменён другой программой");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        sentence = QStringLiteral("Программе не разрешено работать с файлом «%1». Проверьте права на файл "
                                  "и его папку");
        break;
    case SQLITE_NOMEM:
        sentence = QStringLiteral("Не хватило памяти для работы с файлом «%1». Закройте другие программы и "
                                  "повторите действие");
        break;
    case SQLITE_READONLY:
        // The switch has dropped the detail, so the full code is compared here: 1032 means the
        // file was moved, while a plain 8 takes the other sentence.
        if (code == SQLITE_READONLY_DBMOVED)
            sentence = QStringLiteral("Файл «%1» перемещён, переименован или удалён после открытия, и "
                                      "записать в него нельзя. Откройте его заново через меню «Файл»");
        else
            sentence = QStringLiteral("В файл «%1» нельзя записать: он или его папка доступны только для "
                                      "чтения. Снимите защиту от записи или скопируйте файл в другую "
                                      "папку и откройте копию");
        break;
    case SQLITE_INTERRUPT:
        // The statement ran past its allowance of steps.
        sentence = QStringLiteral("Работа с файлом «%1» остановлена: действие заняло слишком много "
                                  "времени. Вероятно, файл изменён другой программой");
        break;
    case SQLITE_IOERR:
        sentence = QStringLiteral("Не удалось прочитать или записать файл «%1»: диск недоступен или "
                                  "неисправен. Проверьте, что диск подключён, и повторите действие");
        break;
    case SQLITE_CORRUPT:
        sentence = QStringLiteral("Файл «%1» повреждён: часть его содержимого не читается (например, "
                                  "файл обрезан при копировании). Возьмите его копию из резервной "
                                  "копии");
        break;
    case SQLITE_NOTADB:
        sentence = QStringLiteral("Файл «%1» — не файл оценки и не файл данных программы: это файл другого "
                                  "рода (например, текст или документ) либо испорченный файл");
        break;
    case SQLITE_FULL:
        sentence = QStringLiteral("На диске не хватает места для файла «%1»: изменение не записано. "
                                  "Освободите место на диске и повторите действие");
        break;
    case SQLITE_CANTOPEN:
        sentence = QStringLiteral("Файл «%1» не открывается: нет права на его чтение или на запись в его "
                                  "папку, либо диск недоступен. Проверьте права на файл и папку");
        break;
    case SQLITE_PROTOCOL:
        sentence = QStringLiteral("Файл «%1» не удалось заблокировать для записи: другая программа "
                                  "работает с ним необычным образом. Закройте её и повторите действие");
        break;
    case SQLITE_TOOBIG:
        sentence = QStringLiteral("В файле «%1» слишком большое значение: файл изменён другой "
                                  "программой");
        break;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        sentence = QStringLiteral("Файл «%1» не принял запись: в нём есть правила, которых программа не "
                                  "ставит. Вероятно, файл изменён другой программой");
        break;
    case SQLITE_NOLFS:
        sentence = QStringLiteral("Файл «%1» слишком велик для этой системы");
        break;
    // Takes 0 and the codes without a sentence of their own; the engine's words in brackets are
    // then what tells the reason.
    default:
        sentence = QStringLiteral("Не удалось выполнить действие с файлом «%1»");
        break;
    }
    // The path goes in before the words are joined on, so a "%1" inside the engine's words stays
    // as it is. The sentences above end without a stop, which lets the brackets come before the
    // one added here.
    return sentence.arg(file) + words + QLatin1Char('.');
}

} // namespace SqliteReasons
