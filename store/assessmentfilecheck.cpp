#include "assessmentfilecheck.h"

#include "assessmentstore.h"
#include "contentstore.h"
#include "dbconnection.h"
#include "dbquery.h"
#include "outputfile.h"
#include "plainfile.h"
#include "profiledates.h"
#include "sidefiles.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>

#include <climits>

namespace {

const QList<QPair<QString, QStringList>> Tables = {
    {QStringLiteral("Profile"),
     {QStringLiteral("ResSurname"), QStringLiteral("ResName"), QStringLiteral("ResPatronymic"),
      QStringLiteral("Research"), QStringLiteral("AsSurname"), QStringLiteral("AsName"),
      QStringLiteral("AsBirthday")}},
    {QStringLiteral("Yes"), {QStringLiteral("QUID"), QStringLiteral("State")}},
    {QStringLiteral("User"), {QStringLiteral("Value")}},
    {QStringLiteral("Fields"),
     {QStringLiteral("FieldNum"), QStringLiteral("FieldVal"), QStringLiteral("FieldComment")}}};

// The longest name in bytes most file systems take.
constexpr qsizetype MaxNameBytes = 255;

const QString ChangedElsewhere = QStringLiteral("файл изменён другой программой.");

// SQLite plays a journal back when its first byte is not zero and no writer holds the file.
bool mayBeHot(const QString& journal)
{
    const std::optional<QByteArray> first = Files::readRegular(journal, 1);
    return first && first->size() == 1 && first->at(0) != 0;
}

bool isSqliteFileInWalMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    // Bytes 18 and 19, the file format's write and read versions, are 2 in WAL mode.
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           (header.at(18) == 2 || header.at(19) == 2);
}

// Plays back a hot journal: any read on a connection that may write does that, restoring the
// last committed state. A journal whose writer still runs is not hot and is left alone; a file
// that cannot even be read is left to the checks that follow.
void rollBackInterruptedWrite(const QString& path)
{
    DbConnection recovery(DbConnection::uniqueName(QStringLiteral("recovery")),
                          DbConnection::Access::ReadWrite, 1);
    // A journal whose writer still holds the file is no crash: do not wait for it here, the
    // check that follows waits and reports the busy file.
    recovery.setBusyTimeoutMs(0);
    recovery.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    try {
        recovery.open();
        DbQuery(recovery).open(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    } catch (const StoreError&) {
    }
}

} // namespace

AssessmentFileCheck::AssessmentFileCheck(const QString& path, const QString& shortDateFormat,
                                         ContentStore* content, Access access)
    : m_path(path), m_shown(QDir::toNativeSeparators(path)), m_shortDateFormat(shortDateFormat),
      m_content(content), m_access(access)
{
}

QString AssessmentFileCheck::recoveryCopyName(const QString& path, int attempt)
{
    const QString name = path + QStringLiteral(".before-recovery");
    return attempt <= 1 ? name : name + QStringLiteral("-%1").arg(attempt);
}

bool AssessmentFileCheck::run()
{
    m_problem.clear();
    m_recoveryCopy.clear();
    m_recoveryJournalCopy.clear();
    m_problem = accessProblem();
    if (m_problem.isEmpty())
        m_problem = SideFiles::journalProblem(m_path);
    if (m_problem.isEmpty())
        m_problem = foreignJournalProblem();
    if (m_problem.isEmpty())
        m_problem = recoverInterruptedWrite();
    if (m_problem.isEmpty())
        m_problem = contentsProblem();
    if (!m_problem.isEmpty() && !m_recoveryCopy.isEmpty())
        m_problem +=
            QStringLiteral(" Копия файла в том виде, каким он был до восстановления после сбоя: «%1».")
                .arg(QDir::toNativeSeparators(m_recoveryCopy));
    return m_problem.isEmpty();
}

QString AssessmentFileCheck::recoveryNotice() const
{
    if (m_recoveryCopy.isEmpty())
        return {};
    return QStringLiteral(
               "Запись в файл «%1» была прервана (сбой программы или отключение питания), и файл "
               "восстановлен по журналу. Копия файла в том виде, каким он был до восстановления, "
               "сохранена как «%2», журнал — как «%3». Проверьте профиль и оценки; если в файле "
               "окажутся чужие или неверные записи, сохраните эти копии и обратитесь к специалисту.")
        .arg(m_shown, QDir::toNativeSeparators(m_recoveryCopy),
             QDir::toNativeSeparators(m_recoveryJournalCopy));
}

QString AssessmentFileCheck::accessProblem() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists())
        return QStringLiteral("Файл «%1» не найден.").arg(m_shown);
    if (!info.isFile())
        return QStringLiteral("«%1» не является файлом.").arg(m_shown);
    if (!info.isReadable())
        return QStringLiteral("Файл «%1» не открывается: нет права на его чтение. Попросите права на "
                              "чтение файла или скопируйте его туда, где они есть.")
            .arg(m_shown);
    if (m_access == Access::ReadOnly)
        return {};
    if (!info.isWritable())
        return QStringLiteral("Файл «%1» доступен только для чтения: оценки в нём нельзя "
                              "сохранить. Снимите защиту от записи или скопируйте файл.")
            .arg(m_shown);
    // Every save writes a journal beside the file under its name and "-journal": a name that
    // leaves no room for it would refuse every save.
    if (const qsizetype bytes = QFile::encodeName(info.fileName()).size(); bytes + 8 > MaxNameBytes)
        return QStringLiteral("Имя файла «%1» слишком длинное (%2 байт): рядом с ним программа при каждом "
                              "сохранении записывает журнал с именем на 8 байт длиннее, а система "
                              "принимает имена не длиннее %3 байт. Переименуйте файл, сократив имя.")
            .arg(m_shown)
            .arg(bytes)
            .arg(MaxNameBytes);
    if (!QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("Папка файла «%1» недоступна для записи: оценки нельзя будет "
                              "сохранить. Переместите файл в другую папку.")
            .arg(m_shown);
    return {};
}

QString AssessmentFileCheck::foreignJournalProblem() const
{
    // Opening either would replay another program's journal into the file.
    const QString wal = m_path + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        return QStringLiteral("Рядом с файлом «%1» лежит журнал «%2» другой программы (режим WAL). Программа "
                              "такими журналами не пользуется и не открывает файл, чтобы не смешать в нём "
                              "чужие записи. Если файл открыт в другой программе, закройте её; иначе "
                              "перенесите журнал «%2» в другую папку и откройте файл снова.")
            .arg(m_shown, QDir::toNativeSeparators(wal));
    if (isSqliteFileInWalMode(m_path))
        return QStringLiteral("Файл «%1» переведён другой программой в режим WAL, которым программа не "
                              "пользуется, и открыт не будет.")
            .arg(m_shown);
    return {};
}

QString AssessmentFileCheck::recoverInterruptedWrite()
{
    const QString journal = m_path + QStringLiteral("-journal");
    if (!mayBeHot(journal))
        return {};
    // A window saving the file right now has a journal too, and holds the file while it does:
    // that is no crash. The reads that follow wait a moment for the save to end. Asked once
    // more after the journal is looked at again, in case one save ended and the next began.
    if (DbConnection::writerHolds(m_path) || !mayBeHot(journal) || DbConnection::writerHolds(m_path))
        return {};
    // Playing the journal back would change the file: a reader leaves that to the window.
    if (m_access == Access::ReadOnly)
        return QStringLiteral("Последняя запись в файл «%1» не была завершена (рядом лежит «%2»). Откройте "
                              "файл в окне программы, чтобы восстановить его, и повторите.")
            .arg(m_shown, QDir::toNativeSeparators(journal));

    QString copy;
    for (int attempt = 1; attempt <= 1000 && copy.isEmpty(); ++attempt) {
        const QString name = recoveryCopyName(m_path, attempt);
        if (!QFileInfo::exists(name) && !QFileInfo::exists(name + QStringLiteral("-journal")))
            copy = name;
    }
    const QString journalCopy = copy + QStringLiteral("-journal");
    QString reason;
    // Only a copy made here may be taken away again: the name may have been taken meanwhile.
    const bool fileCopied = !copy.isEmpty() && Files::copyNew(m_path, copy, &reason);
    const bool journalCopied = fileCopied && Files::copyNew(journal, journalCopy, &reason);
    if (!journalCopied) {
        if (fileCopied)
            QFile::remove(copy);
        return QStringLiteral("Запись в файл «%1» была прервана, и его нужно восстановить по журналу. Перед "
                              "этим программа сохраняет копию файла, но сохранить её не удалось. %2 Файл не "
                              "изменён.")
            .arg(m_shown,
                 reason.isEmpty() ? QStringLiteral("Слишком много прежних копий рядом с файлом.") : reason);
    }

    rollBackInterruptedWrite(m_path);
    if (mayBeHot(journal)) {
        // Nothing was played back: another program is still writing, or the file cannot be read.
        QFile::remove(copy);
        QFile::remove(journalCopy);
        return {};
    }
    m_recoveryCopy = copy;
    m_recoveryJournalCopy = journalCopy;
    return {};
}

QString AssessmentFileCheck::contentsProblem()
{
    DbConnection probe(DbConnection::uniqueName(QStringLiteral("probe")), DbConnection::Access::ReadOnly,
                       AssessmentStore::ReadLimit);
    probe.setBusyTimeoutMs(DbConnection::DefaultBusyTimeoutMs);
    probe.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + m_path});
    try {
        probe.open();
        DbQuery query(probe);
        query.open(QStringLiteral("PRAGMA quick_check"), {});
        if (query.rowCount() == 0 || query.text(0, QStringLiteral("quick_check")) != QLatin1String("ok"))
            return QStringLiteral("Файл «%1» повреждён: проверка SQLite нашла ошибки в его страницах. "
                                  "Возьмите его копию из резервной копии.")
                .arg(m_shown);
        // In this order: the later checks read tables that the earlier ones found sound.
        QString problem = schemaProblem(query);
        if (problem.isEmpty())
            problem = rowsProblem(query);
        if (problem.isEmpty())
            problem = ratingsProblem(query);
        if (problem.isEmpty())
            problem = datesProblem(query);
        return problem;
    } catch (const StoreError& error) {
        // Only a writer can keep a reader waiting this long: most likely the window saving.
        if (error.kind() == StoreError::Kind::Busy && m_access == Access::ReadOnly)
            return QStringLiteral("Файл «%1» сейчас записывается (например, открыт в окне программы, "
                                  "которое сохраняет оценки), и прочитать его не удалось. Повторите "
                                  "через несколько секунд.")
                .arg(m_shown);
        if (error.kind() == StoreError::Kind::Busy)
            return error.message();
        // The store's sentence names the file and the reason, with the engine's words.
        return error.message();
    }
    return {};
}

QString AssessmentFileCheck::schemaProblem(DbQuery& query) const
{
    for (const auto& [table, columns] : Tables) {
        query.open(QStringLiteral("SELECT type, wr FROM pragma_table_list "
                                  "WHERE schema = 'main' AND name = ? COLLATE NOCASE"),
                   {table});
        if (query.rowCount() == 0)
            return QStringLiteral("Файл «%1» не является файлом оценки: нет таблицы %2.").arg(m_shown, table);
        const QString type = query.text(0, QStringLiteral("type"));
        if (type == QLatin1String("view"))
            return QStringLiteral("В файле «%1» %2 — не таблица, а представление (view): %3")
                .arg(m_shown, table, ChangedElsewhere);
        if (type != QLatin1String("table"))
            return QStringLiteral("В файле «%1» таблица %2 не обычная (%3): %4")
                .arg(m_shown, table, type, ChangedElsewhere);
        if (query.integer(0, QStringLiteral("wr")) != 0)
            return QStringLiteral("В файле «%1» таблица %2 создана без номеров строк (WITHOUT ROWID): %3")
                .arg(m_shown, table, ChangedElsewhere);

        // Rows of User are found by rowid: a column of that name would stand in for it.
        query.open(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) "
                                  "WHERE lower(name) IN ('rowid', 'oid', '_rowid_')"),
                   {table});
        if (query.rowCount() > 0)
            return QStringLiteral(
                       "В файле «%1» в таблице %2 есть столбец %3, который заслоняет номер строки: %4")
                .arg(m_shown, table, query.text(0, QStringLiteral("name")), ChangedElsewhere);
        for (const QString& column : columns) {
            query.open(
                QStringLiteral("SELECT hidden FROM pragma_table_xinfo(?) WHERE name = ? COLLATE NOCASE"),
                {table, column});
            if (query.rowCount() == 0)
                return QStringLiteral("Файл «%1» не является файлом оценки: в таблице %2 нет столбца %3.")
                    .arg(m_shown, table, column);
            if (query.integer(0, QStringLiteral("hidden")) != 0)
                return QStringLiteral("В файле «%1» столбец %3 таблицы %2 вычисляется, а не хранится: %4")
                    .arg(m_shown, table, column, ChangedElsewhere);
        }
    }

    // The template holds nothing that runs or sorts by itself: a trigger could delete or
    // multiply rows on the first rating, a view could drop every write, an index could refuse
    // one. Further plain tables are only data and are left alone.
    query.open(
        QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') "
                       "ORDER BY type DESC LIMIT 1"),
        {});
    if (query.rowCount() > 0) {
        const QString type = query.text(0, QStringLiteral("type"));
        const QString name = QStringLiteral("«%1»").arg(query.text(0, QStringLiteral("name")).left(80));
        const QString what =
            type == QLatin1String("trigger")
                ? QStringLiteral("триггер %1 (команда, которая срабатывает при записи)").arg(name)
            : type == QLatin1String("view") ? QStringLiteral("представление (view) %1").arg(name)
                                            : QStringLiteral("индекс %1").arg(name);
        return QStringLiteral("В файле «%1» есть %2, которого программа не создаёт: %3")
            .arg(m_shown, what, ChangedElsewhere);
    }
    query.open(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' "
                              "AND type NOT IN ('table', 'view') LIMIT 1"),
               {});
    if (query.rowCount() > 0)
        return QStringLiteral("В файле «%1» есть виртуальная таблица «%2», которой программа не создаёт: %3")
            .arg(m_shown, query.text(0, QStringLiteral("name")).left(80), ChangedElsewhere);
    return {};
}

QString AssessmentFileCheck::rowsProblem(DbQuery& query)
{
    query.open(QStringLiteral("SELECT count(*) AS n FROM Profile"), {});
    if (const int rows = query.integer(0, QStringLiteral("n")); rows > 1)
        return QStringLiteral(
                   "В файле «%1» записано несколько профилей (строк в таблице Profile: %2), а профиль "
                   "бывает один: %3")
            .arg(m_shown)
            .arg(rows)
            .arg(ChangedElsewhere);

    // Every field 1 to 80 once: the report and the comments find a field by its number.
    query.open(QStringLiteral("SELECT quote(FieldNum) AS num FROM Fields WHERE NOT "
                              "(typeof(FieldNum) = 'integer' AND FieldNum BETWEEN 1 AND 80) LIMIT 1"),
               {});
    if (query.rowCount() > 0)
        return QStringLiteral("В файле «%1» в таблице Fields есть строка с номером поля %2, а номера полей — "
                              "целые числа от 1 до 80: %3")
            .arg(m_shown, query.text(0, QStringLiteral("num")).left(40), ChangedElsewhere);
    query.open(QStringLiteral("SELECT FieldNum, count(*) AS n FROM Fields GROUP BY FieldNum "
                              "HAVING count(*) > 1 ORDER BY FieldNum LIMIT 1"),
               {});
    if (query.rowCount() > 0)
        return QStringLiteral("В файле «%1» поле %2 записано в таблице Fields несколько раз (%3): %4")
            .arg(m_shown, query.text(0, QStringLiteral("FieldNum")), query.text(0, QStringLiteral("n")),
                 ChangedElsewhere);
    query.open(QStringLiteral("WITH RECURSIVE field(num) AS (SELECT 1 UNION ALL SELECT num + 1 FROM field "
                              "WHERE num < 80) "
                              "SELECT min(num) AS first, count(*) AS n FROM field "
                              "WHERE num NOT IN (SELECT FieldNum FROM Fields)"),
               {});
    if (const int missing = query.integer(0, QStringLiteral("n")); missing > 0)
        return QStringLiteral(
                   "В файле «%1» в таблице Fields нет строки поля %2 (недостаёт строк: %3 из 80): %4")
            .arg(m_shown, query.text(0, QStringLiteral("first")))
            .arg(missing)
            .arg(ChangedElsewhere);
    return {};
}

QString AssessmentFileCheck::ratingsProblem(DbQuery& query)
{
    // A rating is 0, 1 or 2; none is rounded into the count. NULL reads as no rating (0).
    query.open(QStringLiteral("SELECT rowid AS skill, quote(Value) AS value FROM User "
                              "WHERE Value IS NOT NULL AND NOT (typeof(Value) IN ('integer', 'real') "
                              "AND Value = CAST(Value AS INTEGER) AND Value BETWEEN 0 AND 2) "
                              "ORDER BY rowid LIMIT 1"),
               {});
    if (query.rowCount() == 0)
        return {};
    const qint64 rowId = query.text(0, QStringLiteral("skill")).toLongLong();
    const QString value = query.text(0, QStringLiteral("value")).left(40);
    const QString skill = rowId >= 1 && rowId <= INT_MAX ? skillName(int(rowId)) : QString();
    return QStringLiteral(
               "В файле «%1» для навыка %2 записана оценка «%3», а оценка бывает только 0, 1 или 2: %4")
        .arg(m_shown,
             skill.isEmpty() ? QStringLiteral("с номером %1").arg(rowId)
                             : QStringLiteral("«%1» (номер %2)").arg(skill.left(120)).arg(rowId),
             value, ChangedElsewhere);
}

QString AssessmentFileCheck::datesProblem(DbQuery& query) const
{
    query.open(QStringLiteral("SELECT Research, AsBirthday FROM Profile"), {});
    if (query.rowCount() == 0)
        return {};
    for (const QString& column : {QStringLiteral("Research"), QStringLiteral("AsBirthday")}) {
        const QString stored = query.text(0, column);
        const QDate date = ProfileDates::parse(stored, m_shortDateFormat);
        if (!date.isValid())
            return QStringLiteral("В файле «%1» записана дата, которую нельзя прочитать (%2: «%3»).")
                .arg(m_shown, column, stored.left(40));
        if (!ProfileDates::inRange(date))
            return QStringLiteral(
                       "В файле «%1» записана невозможная дата (%2: «%3»): даты профиля бывают %4.")
                .arg(m_shown, column, stored.left(40), ProfileDates::rangeText());
    }
    return {};
}

QString AssessmentFileCheck::skillName(int rowId)
{
    if (!m_content || !m_content->isConnected())
        return {};
    try {
        return m_content->skillText(rowId);
    } catch (const StoreError&) {
        return {};
    }
}
