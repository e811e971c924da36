#include "dateeditor.h"

#include "dateentry.h"

namespace {

const QString ShownFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

DateEditor::DateEditor(QWidget* parent) : QLineEdit(parent)
{
    m_validator = new TypedDateValidator(this);
    setValidator(m_validator);
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Mended while typing: the sentence goes at once; a new mistake waits for the editor
        // to be left.
        if (m_problemShown && problem().isEmpty()) {
            m_problemShown = false;
            emit problemChanged();
        }
    });
}

QDate DateEditor::date() const
{
    const DateEntry::Reading reading = DateEntry::read(text());
    if (reading.isDate())
        return reading.date;
    return QDate::fromString(text().trimmed(), ShownFormat);
}

void DateEditor::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(ShownFormat) : QString());
    if (m_problemShown) {
        m_problemShown = false;
        emit problemChanged();
    }
}

QString DateEditor::problem() const
{
    return DateEntry::read(text()).problem;
}

void DateEditor::showProblem()
{
    const bool shown = !problem().isEmpty();
    if (!shown && !m_problemShown)
        return;
    m_problemShown = shown;
    emit problemChanged();
}

void DateEditor::focusOutEvent(QFocusEvent* event)
{
    // A readable date is written as the editor shows dates (QLineEdit calls fixup() only for
    // text its validator finds Intermediate).
    const DateEntry::Reading reading = DateEntry::read(text());
    if (reading.isDate() && text() != DateEntry::shown(reading.date))
        setText(DateEntry::shown(reading.date));
    QLineEdit::focusOutEvent(event);
    showProblem();
}
