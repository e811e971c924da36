#pragma once

#include <QDate>
#include <QString>
#include <QValidator>

// A date as the assessor types it into a profile date editor: as the editor shows it
// ("05.03.2022"), without leading zeros ("5.3.2022"), as eight digits ("05032022"), with a comma
// or slash for the dot, or as yyyy-MM-dd. Day, month, year in that order, the year in full.
namespace DateEntry {

struct Reading
{
    QDate date;      // valid when the text is a date the profile can hold
    QString problem; // otherwise why not, in a Russian sentence that quotes the text

    bool isDate() const { return date.isValid(); }
};

// Reads typed text. A two-digit year is refused: a birth date may lie in either century for
// all the text says, and a guess a hundred years off would go into the report unseen. A date
// outside what a profile holds (ProfileDates::inRange) is refused too, with the range.
Reading read(const QString& typed, const QDate& today = QDate::currentDate());

// The date as the editor shows it: dd.MM.yyyy.
QString shown(const QDate& date);

} // namespace DateEntry

// Lets a line edit take only what may become a date: digits and the separators DateEntry
// reads, at most ten characters. Text that DateEntry reads as a date is Acceptable, anything
// else Intermediate, so that the assessor can type on and the editor can say what is wrong
// (DateEntry::read's problem) when the text is left unreadable. fixup() writes a readable date
// as the editor shows it.
class TypedDateValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TypedDateValidator(QObject* parent = nullptr);

    // The day the range of dates counts from; today unless a test sets another.
    void setToday(const QDate& today) { m_today = today; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    QDate m_today;
};
