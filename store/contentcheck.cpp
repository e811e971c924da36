/*
 * Runs a fixed chain of SQL probes over the open questionnaire database and turns the first
 * finding into a finished Russian sentence; an empty string stands for no finding at every level.
 * The rules share one query object, so each open() replaces the result before it and a value
 * needed later is copied out first. The early rules prove that tables, columns and rowids exist as
 * expected, and the later ones name them directly in their SQL. The last rule opens a second,
 * read-only connection on the template and compares its rowids and stamp with the questionnaire's.
 * A StoreError raised while reading the questionnaire itself is not caught here and reaches the
 * caller.
 */
#include "contentcheck.h"

#include "assessmentstore.h"
#include "dbconnection.h"
#include "dbquery.h"
#include "questionnairerevisions.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace {

// The tables and columns that must be there whatever the revision. Key is not listed, because only
// a questionnaire with a revision needs it; revisionProblem asks for it separately.
const QList<QPair<QString, QStringList>> Tables = {
    {QStringLiteral("Questions"),
     {QStringLiteral("QUID"), QStringLiteral("Statement"), QStringLiteral("Question"), QStringLiteral("Next"),
      QStringLiteral("NoJump"), QStringLiteral("Previous")}},
    {QStringLiteral("Skills"),
     {QStringLiteral("QUID"), QStringLiteral("FieldNum"), QStringLiteral("Level"), QStringLiteral("Skill"),
      QStringLiteral("Text")}}};

// The rowids of a table as one text: a read keeps only the first rows of a result.
QSet<qint64> rowIdsOf(DbQuery& query, const QString& table)
{
    // A table name cannot be bound as a parameter, so it is put into the text; pass only fixed
    // names here.
    query.open(QStringLiteral("SELECT group_concat(rowid) AS ids FROM %1").arg(table), {});
    QSet<qint64> ids;
    const QString list = query.text(0, QStringLiteral("ids"));
    // Rowids 1, 2 and 5 arrive as "1,2,5". Skipping empty parts matters for an empty list:
    // otherwise its single empty part would convert to 0 and enter the set as a rowid.
    for (const QStringView id : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(id.toLongLong());
    return ids;
}

// More rows than any questionnaire will have: a map this long is not ours.
constexpr int MaxRevisionRows = 2000;

} // namespace

// The query is kept by reference and must outlive this object. The path with native separators is
// the form shown in messages.
ContentCheck::ContentCheck(DbQuery& query, const QString& path, const QString& templatePath)
    : m_query(query), m_path(path), m_shown(QDir::toNativeSeparators(path)), m_templatePath(templatePath)
{
}

// Stops at the first rule that returns text, so a later rule never runs on a database an earlier
// one refused.
QString ContentCheck::problem()
{
    // In this order: each rule reads what the ones before it found sound.
    static const Rule Rules[] = {&ContentCheck::tablesProblem,    &ContentCheck::objectsProblem,
                                 &ContentCheck::questionsProblem, &ContentCheck::skillsProblem,
                                 &ContentCheck::revisionProblem,  &ContentCheck::templateProblem};
    for (const Rule rule : Rules) {
        // The table holds pointers to member functions, hence the call through this.
        const QString found = (this->*rule)();
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Wraps a finding about the questionnaire in the common sentence. Both values go into one arg()
// call, which replaces them in a single pass: a path that happens to contain "%2" is not taken for
// a placeholder.
QString ContentCheck::changed(const QString& what) const
{
    return QStringLiteral("База вопросов «%1» изменена или повреждена: %2. Переустановите программу, иначе "
                          "оценки попадут не к тем навыкам.")
        .arg(m_shown, what);
}

// Checks each required table from the outside in: that it exists, that it is an ordinary table
// with rowids, that no column hides the rowid, and that each required column is really stored.
QString ContentCheck::tablesProblem()
{
    for (const auto& [table, columns] : Tables) {
        // SQLite matches table and column names without regard to case, so the lookup does too;
        // the wr column is 1 for a WITHOUT ROWID table.
        m_query.open(QStringLiteral("SELECT type, wr FROM pragma_table_list "
                                    "WHERE schema = 'main' AND name = ? COLLATE NOCASE"),
                     {table});
        if (m_query.rowCount() == 0)
            return changed(QStringLiteral("нет таблицы %1").arg(table));
        const QString type = m_query.text(0, QStringLiteral("type"));
        if (type == QLatin1String("view"))
            return changed(QStringLiteral("%1 — не таблица, а представление (view)").arg(table));
        // What remains besides table and view is a virtual table or one of its shadow tables.
        if (type != QLatin1String("table"))
            return changed(QStringLiteral("таблица %1 не обычная (%2)").arg(table, type));
        // The later rules select by rowid, which such a table does not have.
        if (m_query.integer(0, QStringLiteral("wr")) != 0)
            return changed(QStringLiteral("таблица %1 создана без номеров строк (WITHOUT ROWID)").arg(table));
        // A skill is known by its rowid: a column of that name would stand in for it.
        m_query.open(QStringLiteral("SELECT name FROM pragma_table_xinfo(?) "
                                    "WHERE lower(name) IN ('rowid', 'oid', '_rowid_')"),
                     {table});
        if (m_query.rowCount() > 0)
            return changed(QStringLiteral("в таблице %1 есть столбец %2, который заслоняет номер строки")
                               .arg(table, m_query.text(0, QStringLiteral("name"))));
        for (const QString& column : columns) {
            m_query.open(
                QStringLiteral("SELECT hidden FROM pragma_table_xinfo(?) WHERE name = ? COLLATE NOCASE"),
                {table, column});
            if (m_query.rowCount() == 0)
                return changed(QStringLiteral("в таблице %1 нет столбца %2").arg(table, column));
            if (m_query.integer(0, QStringLiteral("hidden")) != 0)
                return changed(
                    QStringLiteral("столбец %2 таблицы %1 вычисляется, а не хранится").arg(table, column));
        }
    }
    return {};
}

// Looks over the whole file, not just the required tables, so a trigger or view on any other table
// is refused as well.
QString ContentCheck::objectsProblem()
{
    // Nothing in a questionnaire runs or reshapes by itself; indexes only speed reads up.
    m_query.open(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                "ORDER BY type DESC LIMIT 1"),
                 {});
    // The descending order puts "view" before "trigger", so a file that has both is reported by
    // its view. The name comes from the file, so its length is capped for the message.
    if (m_query.rowCount() > 0) {
        const QString name = m_query.text(0, QStringLiteral("name")).left(80);
        return changed(m_query.text(0, QStringLiteral("type")) == QLatin1String("trigger")
                           ? QStringLiteral("в ней есть триггер «%1»").arg(name)
                           : QStringLiteral("в ней есть представление (view) «%1»").arg(name));
    }
    m_query.open(QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' "
                                "AND type NOT IN ('table', 'view') LIMIT 1"),
                 {});
    if (m_query.rowCount() > 0)
        return changed(QStringLiteral("в ней есть виртуальная таблица «%1»")
                           .arg(m_query.text(0, QStringLiteral("name")).left(80)));
    return {};
}

// The empty table is tested first to give it a sentence of its own; the second test would refuse
// it too, but as a missing first row.
QString ContentCheck::questionsProblem()
{
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM Questions"), {});
    if (m_query.integer(0, QStringLiteral("n")) == 0)
        return changed(QStringLiteral("в ней нет ни одного вопроса (таблица Questions пуста)"));
    // The questionnaire starts at the row with rowid 1.
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM Questions WHERE rowid = 1"), {});
    if (m_query.integer(0, QStringLiteral("n")) == 0)
        return changed(QStringLiteral("в ней нет первого вопроса (строки с номером 1 в таблице Questions)"));
    return {};
}

// Finds the lowest skill whose field, category or rowid is out of range. SQLite can hold any type
// in a column, so typeof is tested beside the range; a NULL field has the type "null", which makes
// the bracket false and the row a finding. The upper bound for rowid is the largest 32-bit int,
// the type rowids are read into elsewhere.
QString ContentCheck::skillsProblem()
{
    m_query.open(QStringLiteral("SELECT rowid AS skill, quote(FieldNum) AS field, quote(Skill) AS category "
                                "FROM Skills WHERE NOT (typeof(FieldNum) = 'integer' AND FieldNum BETWEEN 1 "
                                "AND 80 AND typeof(Skill) = 'integer' AND Skill BETWEEN 1 AND 9 "
                                "AND rowid BETWEEN 1 AND 2147483647) ORDER BY rowid LIMIT 1"),
                 {});
    if (m_query.rowCount() == 0)
        return {};
    // quote() keeps the kind of value visible in the message: a NULL reads as NULL and a text 5 as
    // '5', so it is not mistaken for the number 5.
    return changed(
        QStringLiteral("у навыка с номером %1 поле отчета %2 и категория %3, а поля бывают от 1 до "
                       "80, категории — от 1 до 9")
            .arg(m_query.text(0, QStringLiteral("skill")), m_query.text(0, QStringLiteral("field")).left(40),
                 m_query.text(0, QStringLiteral("category")).left(40)));
}

// A questionnaire that knows its revision carries a key on every skill and, for each earlier
// revision, the key of each of its rows: ratings of older files are moved and read by them, so a
// missing or doubled key would put a rating on another skill.
QString ContentCheck::revisionProblem()
{
    // A questionnaire without this table has no revision, and none of the key and map rules below
    // apply to it.
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                "AND name = 'QuestionnaireRevision'"),
                 {});
    if (m_query.integer(0, QStringLiteral("n")) == 0)
        return {};
    // Aggregates give one row even for an empty table, so no row, several rows and a value that is
    // not an integer are all judged from this one result. The whole column is 1 only if every
    // Revision is an integer.
    m_query.open(QStringLiteral("SELECT count(*) AS n, min(Revision) AS revision, "
                                "min(typeof(Revision) = 'integer') AS whole FROM QuestionnaireRevision"),
                 {});
    const int revision = m_query.integer(0, QStringLiteral("revision"));
    // The minimum is the revision itself only because exactly one row is required here.
    if (m_query.integer(0, QStringLiteral("n")) != 1 || m_query.integer(0, QStringLiteral("whole")) != 1 ||
        revision < 1)
        return changed(QStringLiteral("номер редакции вопросника записан неверно"));
    // Must come before the queries on Key below, which would fail with an SQL error instead of a
    // finding if the column were missing.
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM pragma_table_xinfo('Skills') WHERE name = 'Key'"),
                 {});
    if (m_query.integer(0, QStringLiteral("n")) == 0)
        return changed(QStringLiteral("у навыков нет ключей (столбца Key в таблице Skills)"));
    // A NULL key has the type "null" and is caught by the typeof test, which a comparison with ''
    // alone would miss.
    m_query.open(QStringLiteral("SELECT rowid AS skill FROM Skills WHERE typeof(Key) <> 'text' OR Key = '' "
                                "ORDER BY rowid LIMIT 1"),
                 {});
    if (m_query.rowCount() > 0)
        return changed(
            QStringLiteral("у навыка с номером %1 нет ключа").arg(m_query.text(0, QStringLiteral("skill"))));
    m_query.open(QStringLiteral("SELECT Key FROM Skills GROUP BY Key HAVING count(*) > 1 LIMIT 1"), {});
    if (m_query.rowCount() > 0)
        return changed(QStringLiteral("ключ навыка «%1» стоит у нескольких навыков")
                           .arg(m_query.text(0, QStringLiteral("Key")).left(40)));
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                "AND name = 'RevisionSkills'"),
                 {});
    // Revision 1 has nothing before it and may do without the table. If the table is there all the
    // same, the checks below still run, and any row in it fails because its revision cannot be
    // below 1.
    if (m_query.integer(0, QStringLiteral("n")) == 0)
        return revision == 1 ? QString() : changed(QStringLiteral("нет строк прежних редакций вопросника"));
    // Every earlier revision, and only those, with its rows numbered 1..n, each with its own key.
    m_query.open(
        QStringLiteral("SELECT Revision AS revision FROM RevisionSkills GROUP BY Revision "
                       "HAVING typeof(Revision) <> 'integer' OR Revision < 1 OR Revision >= ? "
                       "OR min(Row) <> 1 OR max(Row) <> count(*) OR count(DISTINCT Row) <> count(*) "
                       "OR count(DISTINCT Key) <> count(*) OR sum(typeof(Key) <> 'text' OR Key = '') > 0 "
                       "LIMIT 1"),
        {revision});
    // The row tests work together. Rows 1, 2, 3 give min 1, max 3, count 3 and pass; rows 1, 2, 2,
    // 4 have max and count both 4, but only 3 distinct values, and fail. Rows 1, 2.5, 3 would pass
    // here and are caught by the typeof(Row) test further down.
    if (m_query.rowCount() > 0)
        return changed(QStringLiteral("строки редакции %1 вопросника записаны неверно")
                           .arg(m_query.text(0, QStringLiteral("revision")).left(20)));
    // The revisions are already known to be whole numbers from 1 to revision - 1, so the count
    // alone shows a gap: at revision 4, rows for 1 and 3 only give 2 instead of 3.
    m_query.open(QStringLiteral("SELECT count(DISTINCT Revision) AS n FROM RevisionSkills"), {});
    if (m_query.integer(0, QStringLiteral("n")) != revision - 1)
        return changed(QStringLiteral("записаны не все прежние редакции вопросника"));
    // Each row of an earlier revision as strictly as a skill of today's: a whole row number, a
    // field 1 to 80 and a category 1 to 9. A row that fails would drop its rating from reports,
    // exports and updates without a word.
    m_query.open(QStringLiteral("SELECT Revision AS revision, quote(Row) AS row, quote(FieldNum) AS field, "
                                "quote(Skill) AS category FROM RevisionSkills WHERE NOT (typeof(Row) = "
                                "'integer' AND typeof(FieldNum) = 'integer' AND FieldNum BETWEEN 1 AND 80 "
                                "AND typeof(Skill) = 'integer' AND Skill BETWEEN 1 AND 9) "
                                "ORDER BY Revision, Row LIMIT 1"),
                 {});
    if (m_query.rowCount() > 0)
        return changed(QStringLiteral("в редакции %1 вопросника у строки %2 поле отчета %3 и категория %4, а "
                                      "поля бывают от 1 до 80, категории — от 1 до 9")
                           .arg(m_query.text(0, QStringLiteral("revision")).left(20),
                                m_query.text(0, QStringLiteral("row")).left(40),
                                m_query.text(0, QStringLiteral("field")).left(40),
                                m_query.text(0, QStringLiteral("category")).left(40)));
    // The published revisions have as many rows as their files: an unstamped file is told by
    // that count, and a map of another length puts ratings on other skills.
    m_query.open(QStringLiteral("SELECT Revision AS revision, count(*) AS n FROM RevisionSkills "
                                "GROUP BY Revision ORDER BY Revision"),
                 {});
    for (int i = 0; i < m_query.rowCount(); ++i) {
        const int earlier = m_query.integer(i, QStringLiteral("revision"));
        const int rows = m_query.integer(i, QStringLiteral("n"));
        // A result above 0 is the exact number of rows required; otherwise only the upper limit
        // applies, so 2000 rows pass and 2001 do not.
        const int published = rowsOfPublishedRevision(earlier);
        if ((published > 0 && rows != published) || rows > MaxRevisionRows)
            return changed(QStringLiteral("в редакции %1 вопросника %2 строк, а %3")
                               .arg(earlier)
                               .arg(rows)
                               .arg(published > 0
                                        ? QStringLiteral("в ней их %1").arg(published)
                                        : QStringLiteral("их бывает не больше %1").arg(MaxRevisionRows)));
    }
    return {};
}

// Compares the template with the questionnaire in both directions. Its messages do not go through
// changed(), since the template may be the file at fault.
QString ContentCheck::templateProblem()
{
    // With no template path, or no file at it, there is nothing to compare and the rule passes.
    if (m_templatePath.isEmpty() || !QFileInfo(m_templatePath).isFile())
        return {};
    const QSet<qint64> skills = rowIdsOf(m_query, QStringLiteral("Skills"));
    QSet<qint64> ratingRows;
    int templateRevision = 0;
    bool templateStamped = false;
    const QString shownTemplate = QDir::toNativeSeparators(m_templatePath);
    // The template's connection and query live only inside this block; what is needed afterwards
    // is copied into the variables above. The query is declared after the connection it uses, so
    // it is destroyed first.
    try {
        DbConnection templateConn(DbConnection::uniqueName(QStringLiteral("template")),
                                  DbConnection::Access::ReadOnly, AssessmentStore::ReadLimit);
        templateConn.setParams(
            {QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + m_templatePath});
        templateConn.open();
        DbQuery query(templateConn);
        ratingRows = rowIdsOf(query, QStringLiteral("User"));
        query.open(QStringLiteral("PRAGMA user_version"), {});
        templateRevision = query.integer(0, QStringLiteral("user_version"));
        query.open(QStringLiteral("PRAGMA application_id"), {});
        templateStamped = query.integer(0, QStringLiteral("application_id")) == AssessmentApplicationId;
    } catch (const StoreError& error) {
        // The store's sentence names the template and the reason.
        return QStringLiteral("%1 Шаблон не читается: переустановите программу.").arg(error.message());
    }
    // Every file made from the template carries its stamp: one of another revision than the
    // questionnaire's would open read-only at once, or be read through the wrong map.
    m_query.open(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                "AND name = 'QuestionnaireRevision'"),
                 {});
    // The table is looked for again because a questionnaire without one also gets this far; it
    // skips the stamp comparison and is judged by its rowids alone. Where the table exists,
    // revisionProblem has already proved that it holds one whole number of at least 1.
    if (m_query.integer(0, QStringLiteral("n")) > 0) {
        m_query.open(QStringLiteral("SELECT Revision FROM QuestionnaireRevision"), {});
        const int revision = m_query.integer(0, QStringLiteral("Revision"));
        if (!templateStamped || templateRevision != revision)
            return QStringLiteral(
                       "Шаблон «%1» не подходит к базе вопросов «%2»: шаблон %3, а база вопросов — "
                       "редакции %4. Переустановите программу.")
                .arg(shownTemplate, m_shown,
                     templateStamped ? QStringLiteral("редакции %1").arg(templateRevision)
                                     : QStringLiteral("не помечен редакцией вопросника"))
                .arg(revision);
    }
    // Set differences are taken both ways because equal totals could hide a mismatch. Skills {1,
    // 2, 3} against rating rows {2, 3, 4, 5} give 1 missing (skill 1) and 2 extra (rows 4 and 5).
    const qsizetype missing = (skills - ratingRows).size();
    const qsizetype extra = (ratingRows - skills).size();
    if (missing == 0 && extra == 0)
        return {};
    return QStringLiteral("Шаблон «%1» не подходит к базе вопросов «%2»: навыков без строки оценки — %3, "
                          "строк оценки без навыка — %4. Переустановите программу.")
        .arg(shownTemplate, m_shown)
        .arg(missing)
        .arg(extra);
}
