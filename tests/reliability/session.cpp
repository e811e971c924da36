#include "session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

const QString Session::Comment = QStringLiteral("Говорит «мама»; \"папа\"\nвторая строка");
const QString Session::StoredComment = QStringLiteral("Говорит «мама»; \"папа\"\r\nвторая строка");

bool isClearRussian(const QString& text)
{
    static const QRegularExpression quoted(QStringLiteral("«[^»]*»|\\([^)]*\\)|\"[^\"]*\""));
    QString own = text;
    own.remove(quoted);
    int cyrillic = 0;
    int latin = 0;
    for (const QChar c : own) {
        if (c.script() == QChar::Script_Cyrillic)
            ++cyrillic;
        else if (c.isLetter())
            ++latin;
    }
    const QString trimmed = own.trimmed();
    const bool startsRussian = !trimmed.isEmpty() && trimmed.at(0).script() == QChar::Script_Cyrillic;
    // Names of tables and columns may stand in the sentence; the sentence itself is Russian.
    return startsRussian && cyrillic >= 12 && latin * 3 <= cyrillic;
}

void Session::collect(const QString& step, int from)
{
    const auto& messages = m_app.platform.messages;
    for (int i = from; i < messages.size(); ++i) {
        const ScriptedPlatform::Message& m = messages.at(i);
        const QString line = step + QStringLiteral(": ") + m.text.left(300);
        const bool reportBox =
            (m.caption == QStringLiteral("Внимание") && m.icon == Platform::Icon::Warning &&
             m.text.startsWith(QStringLiteral("Отчет успешно сохранен в файл \""))) ||
            (m.caption == QStringLiteral("Уведомление") && m.icon == Platform::Icon::Information &&
             m.text.startsWith(QStringLiteral("Подсчитано баллов: ")));
        if (reportBox) {
            reportMessages << m.text;
        } else if (m.text == QLatin1String("cntTable <= 0")) {
            notices << line;
        } else if (m.caption == QStringLiteral("Ошибка") && m.icon == Platform::Icon::Error) {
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
    for (QLineEdit* edit :
         {form.edResSurname, form.edResName, form.edResPatronymic, form.edAsSurname, form.edAsName}) {
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("Заполнено"));
    }
}

QComboBox* Session::firstStoringSelector() const
{
    for (const TFieldHolder& holder : m_app.form->FieldHolders) {
        for (const TSkill& block : holder.Skills) {
            for (QComboBox* selector : block.cbxSkills) {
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
    step(QStringLiteral("profile"), [&] {
        fillEmptyProfile();
        form.btnNextToMainClick();
    });
    step(QStringLiteral("yes"), [&] { form.btnYesClick(); });
    step(QStringLiteral("rating"), [&] {
        if (QComboBox* selector = firstStoringSelector()) {
            ratedRowId = selector->property("Tag").toInt();
            selector->setCurrentIndex(2);
        }
    });
    step(QStringLiteral("comment"), [&] {
        for (TFieldHolder& holder : form.FieldHolders) {
            if (holder.Num == 1 && holder.memComment) {
                holder.memComment->setPlainText(Comment);
                commentTyped = true;
                break;
            }
        }
    });
    step(QStringLiteral("next"), [&] { form.btnNextClick(); });
    step(QStringLiteral("yes again"), [&] { form.btnYesClick(); });
    step(QStringLiteral("next"), [&] { form.btnNextClick(); });
    step(QStringLiteral("previous"), [&] { form.btnPreviousClick(); });
    step(QStringLiteral("no"), [&] { form.btnNoClick(); });
    step(QStringLiteral("previous"), [&] { form.btnPreviousClick(); });
    step(QStringLiteral("previous"), [&] { form.btnPreviousClick(); });
}

void Session::finish()
{
    TfrmMain& form = *m_app.form;
    step(QStringLiteral("report"), [&] { form.mnuReportClick(); });
    step(QStringLiteral("close"), [&] { closed = form.close(); });
}
