// Renders the program's screens offscreen to PNG files, for a look at the layout and for
// the README: the file choice, the profile, and the question screen with a rating view
// of several fields and categories. Usage: talvenor_screenshots <output folder>
#include "appfixture.h"
#include "workflowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextStream>

#include <cstdio>

namespace {

// A questionnaire of our own, so that the pictures do not change with the shipped one.
FixtureQuestionnaire sampleQuestionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1а"), QStringLiteral("1б"), QStringLiteral("1б"), QStringLiteral("A_"),
               QStringLiteral("Уровень 1. Ненамеренное поведение: выражение дискомфорта"));
    q.questions.last().Question =
        QStringLiteral("Видно ли по поведению ребёнка, что ему неудобно, больно или страшно, даже если он ещё "
                       "ни к кому не обращается? Отметьте каждое проявление, которое вы наблюдали.");
    q.question(QStringLiteral("1б"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("1а"),
               QStringLiteral("Уровень 1. Ненамеренное поведение: выражение комфорта"));

    const QString first = QStringLiteral("1а");
    q.skill(first, 1, 1, QStringLiteral("Напрягается всем телом, выгибается"))
        .skill(first, 1, 1, QStringLiteral("Отталкивает руками или ногами"))
        .skill(first, 1, 2, QStringLiteral("Плачет, кричит или хнычет"))
        .skill(first, 1, 3, QStringLiteral("Хмурится, морщит лицо"))
        .skill(first, 2, 4, QStringLiteral("Отводит взгляд от неприятного"))
        .skill(first, 2, 5, QStringLiteral("Тянется к взрослому, когда ему плохо"))
        .skill(first, 2, 6, QStringLiteral("Мотает головой в знак отказа"))
        .skill(first, 3, 7, QStringLiteral("Показывает карточку с изображением того, что мешает"))
        .skill(first, 3, 8, QStringLiteral("Делает жест «больно» или «не хочу»"))
        .skill(first, 3, 9, QStringLiteral("Говорит «не надо», «больно», «уйди»"));
    q.skill(QStringLiteral("1б"), 4, 1, QStringLiteral("Расслабляется, успокаивается"));
    q.answeredYes.insert(first);
    q.storedValues = {{1, 2}, {2, 1}, {3, 2}, {5, 1}, {8, 1}};
    q.storedComments = {
        {1, QStringLiteral("Реакции яркие, особенно при смене положения.\r\nСильнее к вечеру.")},
        {2, QStringLiteral("Взгляд отводит не всегда.")}};
    return q;
}

bool save(QWidget* widget, const QString& path)
{
    QApplication::processEvents();
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(outDir));
        return 1;
    }
    const QDir out(outDir);

    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    TfrmMain& form = *app.form;
    bool ok = true;

    app.show();
    ok &= save(&form, out.filePath(QStringLiteral("file-choice.png")));

    app.create(QStringLiteral("Смирнов Миша.tlv"));
    form.edResSurname->setText(QStringLiteral("Петрова"));
    form.edResName->setText(QStringLiteral("Анна"));
    form.edResPatronymic->setText(QStringLiteral("Сергеевна"));
    form.dtResearch->setDate(QDate(2024, 10, 14));
    form.edAsSurname->setText(QStringLiteral("Смирнов"));
    form.edAsName->setText(QStringLiteral("Миша"));
    form.dtAsBirthday->setDate(QDate(2017, 3, 8));
    ok &= save(&form, out.filePath(QStringLiteral("profile.png")));

    // Question 1 is answered yes in this questionnaire: "Далее" brings up its view.
    form.btnNextToMainClick();
    ok &= save(&form, out.filePath(QStringLiteral("question.png")));
    // The whole view, beyond what the scroll box shows at once.
    ok &= save(form.scrContent, out.filePath(QStringLiteral("question-view.png")));

    // A file command from the question screen shows the profile above it.
    app.open(app.form->UserDBPath);
    ok &= save(&form, out.filePath(QStringLiteral("profile-over-question.png")));

    if (!app.platform.messages.isEmpty()) {
        for (const QString& text : app.platform.messageTexts())
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        ok = false;
    }
    return ok ? 0 : 1;
}
