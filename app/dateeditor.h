#pragma once

#include <QDate>
#include <QLineEdit>

class TypedDateValidator;

// A profile date editor: a line in which the assessor types a date as it is shown
// ("05.03.2022"), without leading zeros ("5.3.2022") or without dots ("05032022"). A readable
// date is written as shown once the editor is left; text that is no date stays as typed, and
// problem() says what is wrong with it.
class DateEditor : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEditor(QWidget* parent);

    // The date the text names; invalid when it names none. A calendar date written as shown
    // but outside the dates a profile holds is still given, so that storing it names the date
    // and the range.
    QDate date() const;
    // Shows date as dd.MM.yyyy.
    void setDate(const QDate& date);
    // Why the text is not a date a profile can hold, in a Russian sentence that quotes it; empty
    // when it is one.
    QString problem() const;
    // Whether the assessor left the editor with text that is no date (or was told so when
    // storing the profile), until the text is changed into one.
    bool problemShown() const { return m_problemShown; }
    void showProblem();

signals:
    // The problem shown changed: shown, gone, or another text.
    void problemChanged();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    TypedDateValidator* m_validator = nullptr;
    bool m_problemShown = false;
};
