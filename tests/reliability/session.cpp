/*
 * Drives the main window through a working session and sorts the message boxes it raises into
 * lists that a test can judge. Actions run through step(), which gives collect() the number of
 * boxes shown before, so that just the new ones are filed under the step's name. runFromProfile()
 * enters the data and notes what it managed to enter; finish() makes the report and closes the
 * window, so it has to come last.
 */
#include "session.h"
#include "dateeditor.h"
#include "russiansentence.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

const QString Session::Comment = QStringLiteral("Говорит «мама»; \"папа\"\nвторая строка");
// Same text as Comment except for the break, \n there and \r\n here, so comparing a file with it
// also covers the conversion on saving.
const QString Session::StoredComment = QStringLiteral("Говорит «мама»; \"папа\"\r\nвторая строка");

bool isClearRussian(const QString& text)
{
    // Names of tables and columns may stand in the sentence; the sentence itself is Russian, and
    // the engine's words stand once in brackets.
    return russianSentenceProblem(text).isEmpty();
}

void Session::collect(const QString& step, int from)
{
    const auto& messages = m_app.platform.messages;
    for (int i = from; i < messages.size(); ++i) {
        const ScriptedPlatform::Message& m = messages.at(i);
        // Only the kept line is cut to 300 characters; the checks below read the whole m.text.
        const QString line = step + QStringLiteral(": ") + m.text.left(300);
        const bool reportBox =
            (m.caption == QStringLiteral("Внимание") && m.icon == Platform::Icon::Warning &&
             m.text.startsWith(QStringLiteral("Отчет успешно сохранен в файл \""))) ||
            (m.caption == QStringLiteral("Уведомление") && m.icon == Platform::Icon::Information &&
             m.text.startsWith(QStringLiteral("Подсчитано баллов: ")));
        // This test has to come before the warning branch: the "report saved" box has the same
        // caption and icon as a warning and differs only in how its text starts.
        if (reportBox) {
            reportMessages << m.text;
        } else if (m.text == QLatin1String("cntTable <= 0")) {
            notices << line;
        } else if (m.caption == QStringLiteral("Ошибка") && m.icon == Platform::Icon::Error) {
            // An error that is not clear Russian lands in both lists, so errors still holds it
            // while unclear fails the test.
            errors << line;
            if (!isClearRussian(m.text))
                unclear << line;
        } else if (m.caption == QStringLiteral("Внимание") && m.icon == Platform::Icon::Warning) {
            warnings << line;
            if (!isClearRussian(m.text))
                unclear << line;
        } else {
            unclear << QStringLiteral("%1 [caption %2]").arg(line, m.caption);
        }
    }
}

void Session::fillEmptyProfile()
{
    TfrmMain& form = *m_app.form;
    const WindowDriver ui(&form);
    for (QLineEdit* edit :
         {ui.lineEdit(QStringLiteral("edResSurname")), ui.lineEdit(QStringLiteral("edResName")),
          ui.lineEdit(QStringLiteral("edResPatronymic")), ui.lineEdit(QStringLiteral("edAsSurname")),
          ui.lineEdit(QStringLiteral("edAsName"))}) {
        // Only empty boxes are filled, so a profile read from a file keeps its own names.
        if (edit->text().isEmpty())
            ui.type(edit, QStringLiteral("Заполнено"));
    }
    // A birth date of today, which a new profile starts with, would be asked about.
    if (ui.dateEdit(QStringLiteral("dtAsBirthday"))->date() == QDate::currentDate())
        ui.type(QStringLiteral("dtAsBirthday"), QString::fromLatin1(AppFixture::BirthDate));
}

QComboBox* Session::firstStoringSelector() const
{
    for (const TFieldHolder& holder : m_app.ui().FieldHolders()) {
        for (const TSkill& block : holder.Skills) {
            for (QComboBox* selector : block.cbxSkills) {
                // property() gives an invalid QVariant when "Tag" was never set, which marks a
                // selector without a row to store to.
                if (selector->property("Tag").isValid())
                    return selector;
            }
        }
    }
    return nullptr;
}

void Session::runFromProfile()
{
    TfrmMain& form = *m_app.form;
    const WindowDriver ui(&form);
    step(QStringLiteral("profile"), [&] {
        fillEmptyProfile();
        ui.click(QStringLiteral("btnNextToMain"));
    });
    step(QStringLiteral("yes"), [&] { ui.click(QStringLiteral("btnYes")); });
    step(QStringLiteral("rating"), [&] {
        if (QComboBox* selector = firstStoringSelector()) {
            // Tag holds the rowid in table User. Without a storing selector ratedRowId stays 0,
            // and callers then skip their look into the file.
            ratedRowId = selector->property("Tag").toInt();
            selector->setCurrentIndex(2);
        }
    });
    step(QStringLiteral("comment"), [&] {
        for (TFieldHolder& holder : ui.FieldHolders()) {
            // A field 1 without a comment box is passed over, and commentTyped then stays false.
            if (holder.Num == 1 && holder.memComment) {
                holder.memComment->setPlainText(Comment);
                commentTyped = true;
                break;
            }
        }
    });
    step(QStringLiteral("next"), [&] { ui.click(QStringLiteral("btnNext")); });
    step(QStringLiteral("yes again"), [&] { ui.click(QStringLiteral("btnYes")); });
    step(QStringLiteral("next"), [&] { ui.click(QStringLiteral("btnNext")); });
    step(QStringLiteral("previous"), [&] { ui.click(QStringLiteral("btnPrevious")); });
    step(QStringLiteral("no"), [&] { ui.click(QStringLiteral("btnNo")); });
    step(QStringLiteral("previous"), [&] { ui.click(QStringLiteral("btnPrevious")); });
    step(QStringLiteral("previous"), [&] { ui.click(QStringLiteral("btnPrevious")); });
}

void Session::finish()
{
    TfrmMain& form = *m_app.form;
    const WindowDriver ui(&form);
    step(QStringLiteral("report"), [&] { ui.choose(QStringLiteral("mnuReport")); });
    step(QStringLiteral("close"), [&] { closed = form.close(); });
}
