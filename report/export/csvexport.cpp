#include "csvexport.h"

#include "reportfields.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QChar Separator = QLatin1Char(';');
const QString RowEnd = QStringLiteral("\r\n");

const QStringList Header = {
    QStringLiteral("Файл"),
    QStringLiteral("Фамилия"),
    QStringLiteral("Имя"),
    QStringLiteral("Дата рождения"),
    QStringLiteral("Дата оценки"),
    QStringLiteral("Фамилия специалиста"),
    QStringLiteral("Имя специалиста"),
    QStringLiteral("Отчество специалиста"),
    QStringLiteral("Баллы"),
    QStringLiteral("Номер поля"),
    QStringLiteral("Код поля"),
    QStringLiteral("Уровень"),
    QStringLiteral("Поле"),
    QStringLiteral("Категория"),
    QStringLiteral("Номер навыка"),
    QStringLiteral("Ключ навыка"),
    QStringLiteral("Вопрос"),
    QStringLiteral("Ответ на вопрос"),
    QStringLiteral("Навык"),
    QStringLiteral("Оценка"),
    QStringLiteral("Значение поля"),
    QStringLiteral("Комментарий к полю"),
};

QString isoDate(const QDate& date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Cells arrive as they stand in the file: texts through csvCell(), numbers bare.
QString row(const QStringList& cells)
{
    return cells.join(Separator) + RowEnd;
}

QStringList textCells(const QStringList& texts)
{
    QStringList cells;
    cells.reserve(texts.size());
    for (const QString& text : texts)
        cells.append(csvCell(text));
    return cells;
}

template <typename Number> QString number(Number value)
{
    return QString::number(value);
}

QStringList profileCells(const AssessmentRecord& record)
{
    const ProfileRecord& profile = record.profile;
    return textCells({QDir::toNativeSeparators(record.file), profile.childSurname, profile.childName,
                      isoDate(profile.birthDate), isoDate(profile.assessmentDate), profile.assessorSurname,
                      profile.assessorName, profile.assessorPatronymic}) +
           QStringList{number(record.points())};
}

QStringList fieldCells(const FieldRecord& field)
{
    const ReportCellText cell = cellText(field.num);
    return {number(field.num), csvCell(cell.code), number(cell.level), csvCell(cell.caption)};
}

// A skill without a rating (never rated, or of a question not answered yes) leaves its rating
// cell empty, never 0, which is «Не используется»; the answer cell tells the two apart.
QStringList skillCells(const RatedSkill& skill)
{
    const std::optional<int> rating = skill.givenRating();
    return {number(skill.category),
            number(skill.rowId),
            csvCell(skill.key),
            csvCell(skill.question),
            csvCell(skill.asked ? QStringLiteral("Да") : QStringLiteral("Нет")),
            csvCell(skill.text),
            rating ? number(*rating) : QString()};
}

QStringList fieldResultCells(const FieldRecord& field)
{
    return {number(field.value), csvCell(field.comment)};
}

const QStringList NoSkill(7);
const QStringList NoField(4);
const QStringList NoFieldResult(2);

void appendAssessment(QString& text, const AssessmentRecord& record)
{
    const QStringList profile = profileCells(record);
    bool wroteRow = false;
    for (const FieldRecord& field : record.fields) {
        const QStringList fieldText = fieldCells(field);
        const QStringList result = fieldResultCells(field);
        for (const RatedSkill& skill : field.skills) {
            text += row(profile + fieldText + skillCells(skill) + result);
            wroteRow = true;
        }
        // A comment on a field without rated skills still leaves the program.
        if (field.skills.isEmpty() && !field.comment.isEmpty()) {
            text += row(profile + fieldText + NoSkill + result);
            wroteRow = true;
        }
    }
    // An assessment without ratings or comments keeps one row, so that no file vanishes.
    if (!wroteRow)
        text += row(profile + NoField + NoSkill + NoFieldResult);
}

} // namespace

// A spreadsheet takes text that starts with one of these for a formula, and a formula can
// read other cells or open links. A plain number cannot do that and stays a number.
static bool readAsFormula(const QString& text)
{
    static const QString Starts = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !Starts.contains(text.front()))
        return false;
    static const QRegularExpression Number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return !Number.match(text).hasMatch();
}

QString csvCell(const QString& text)
{
    // A leading apostrophe makes Excel and LibreOffice show such text as it is, never run it.
    QString cell = readAsFormula(text) ? QLatin1Char('\'') + text : text;
    // Line breaks inside a cell are written as LF, the break Excel itself stores for
    // Alt+Enter: a CR inside a cell shows there as a stray character, while LibreOffice
    // reads either. Rows still end in CR LF.
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cell.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every text is quoted, not only one holding ";": a spreadsheet that also splits at commas
    // or tabs (LibreOffice offers all three, Excel splits at the system's list separator)
    // keeps a quoted cell whole.
    cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QByteArray assessmentsToCsv(const QList<AssessmentRecord>& records)
{
    QString text = row(textCells(Header));
    for (const AssessmentRecord& record : records)
        appendAssessment(text, record);
    // The byte order mark is what makes Excel read the file as UTF-8 instead of the ANSI
    // code page, which would garble every Cyrillic letter.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
