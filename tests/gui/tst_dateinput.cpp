// The profile's dates as the assessor types them: a date typed as it is shown, without leading
// zeros or without dots is stored; text that is no date is said under the dates and nothing is
// stored; a birth date after the assessment date is refused with both dates named, and a birth
// date of today is asked about once.
#include "dateeditor.h"
#include "dateentry.h"
#include "profiledatecheck.h"
#include "windowtestcase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

FixtureQuestionnaire oneQuestion()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1);
    return q;
}

QStringList profileRows(const QString& file)
{
    return TestDb::rows(file, QStringLiteral("SELECT Research, AsBirthday FROM Profile"));
}

QString today()
{
    return DateEntry::shown(QDate::currentDate());
}

} // namespace

class TestDateInput : public WindowTestCase
{
    Q_OBJECT

private slots:
    void datesTypedAsShownAreStored_data();
    void datesTypedAsShownAreStored();
    void textThatIsNoDateIsSaidAndNotStored_data();
    void textThatIsNoDateIsSaidAndNotStored();
    void birthAfterTheAssessmentIsRefused_data();
    void birthAfterTheAssessmentIsRefused();
    void birthDateOfTodayIsAskedOnce();

protected:
    void prepare() override { oneQuestion().writeInto(app->dir()); }

private:
    // A new file on the profile screen, the five texts typed.
    void newProfile();
    QLabel* problemLabel() const { return app->ui().label(QStringLiteral("lblDateProblem")); }
};

void TestDateInput::newProfile()
{
    app->show();
    // Focus moves, and an editor left says what is wrong, in the active window only.
    app->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app->form.get()));
    app->create(QStringLiteral("child.tlv"));
    app->fillProfile();
    app->platform.clearMessages();
}

void TestDateInput::datesTypedAsShownAreStored_data()
{
    QTest::addColumn<QString>("research");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("stored");
    // The dot typed after two digits once jumped a field, and «05.03.2022» was kept as the
    // day only.
    QTest::newRow("as shown") << "14.10.2024"
                              << "05.03.2022"
                              << "14.10.2024|05.03.2022";
    QTest::newRow("without leading zeros") << "1.9.2024"
                                           << "5.3.2022"
                                           << "01.09.2024|05.03.2022";
    QTest::newRow("eight digits") << "01092024"
                                  << "05032022"
                                  << "01.09.2024|05.03.2022";
    QTest::newRow("slashes and a comma") << "1/9/2024"
                                         << "5,3,2022"
                                         << "01.09.2024|05.03.2022";
    QTest::newRow("the 29th of February of a leap year") << "29.02.2024"
                                                         << "28.02.2023"
                                                         << "29.02.2024|28.02.2023";
}

void TestDateInput::datesTypedAsShownAreStored()
{
    QFETCH(QString, research);
    QFETCH(QString, birth);
    QFETCH(QString, stored);
    newProfile();
    app->ui().type(QStringLiteral("dtResearch"), research);
    app->ui().type(QStringLiteral("dtAsBirthday"), birth);
    // Left, each editor shows its date as dates are shown.
    QTest::keyClick(app->ui().widget(QStringLiteral("dtAsBirthday")), Qt::Key_Tab);
    const QStringList dates = stored.split(QLatin1Char('|'));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->text(), dates.at(0));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->text(), dates.at(1));
    QVERIFY(!problemLabel()->isVisible());

    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QCOMPARE(profileRows(app->ui().openFile()), QStringList{stored});
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
}

void TestDateInput::textThatIsNoDateIsSaidAndNotStored_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("says");
    QTest::newRow("no such day") << "dtAsBirthday"
                                 << "31.02.2022"
                                 << "такой даты нет";
    QTest::newRow("no such month") << "dtResearch"
                                   << "05.13.2024"
                                   << "месяца 13 не бывает";
    QTest::newRow("two-digit year") << "dtAsBirthday"
                                    << "05.03.22"
                                    << "четырьмя цифрами";
    QTest::newRow("day and month only") << "dtAsBirthday"
                                        << "05.03"
                                        << "нужны день, месяц и год";
    QTest::newRow("emptied") << "dtResearch"
                             << ""
                             << "Дата не указана";
    // Letters are not taken at all: what is left is the digits.
    QTest::newRow("a month in words") << "dtAsBirthday"
                                      << "5 марта 2022"
                                      << "нужны день, месяц и год";
}

void TestDateInput::textThatIsNoDateIsSaidAndNotStored()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, says);
    newProfile();
    DateEditor* date = app->ui().dateEdit(editor);
    app->ui().type(date, typed);
    QVERIFY(!problemLabel()->isVisible());
    // Left with text that is no date: the sentence shows under the dates, naming which date.
    app->ui().lineEdit(QStringLiteral("edAsName"))->setFocus();
    QVERIFY(!date->hasFocus());
    QVERIFY(problemLabel()->isVisible());
    const QString named = editor == QLatin1String("dtResearch") ? QStringLiteral("Дата оценки: ")
                                                                : QStringLiteral("Дата рождения: ");
    QCOMPARE(problemLabel()->text(), named + DateEntry::read(date->text()).problem);
    QVERIFY2(problemLabel()->text().contains(says), qPrintable(problemLabel()->text()));
    // Under the dates, beside «Далее», wholly on the screen.
    QVERIFY(problemLabel()->geometry().top() >=
            app->ui().widget(QStringLiteral("gbxAssessed"))->geometry().bottom());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->rect().contains(problemLabel()->geometry()));
    QCOMPARE(problemLabel()->palette().color(QPalette::WindowText).red() > 150, true);

    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QVERIFY(profileRows(app->ui().openFile()).isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    QVERIFY(problemLabel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), date);

    // Mended, the sentence goes while typing, and the profile is stored.
    app->ui().type(date, QStringLiteral("01.09.2024"));
    QVERIFY(!problemLabel()->isVisible());
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QCOMPARE(profileRows(app->ui().openFile()).size(), 1);
}

void TestDateInput::birthAfterTheAssessmentIsRefused_data()
{
    QTest::addColumn<QString>("research");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<bool>("refused");
    QTest::newRow("born the day after") << "01.09.2023"
                                        << "02.09.2023" << true;
    QTest::newRow("born years after") << "01.09.2015"
                                      << "05.03.2018" << true;
    QTest::newRow("assessed on the day of birth") << "05.03.2018"
                                                  << "05.03.2018" << false;
}

void TestDateInput::birthAfterTheAssessmentIsRefused()
{
    QFETCH(QString, research);
    QFETCH(QString, birth);
    QFETCH(bool, refused);
    newProfile();
    app->ui().type(QStringLiteral("dtResearch"), research);
    app->ui().type(QStringLiteral("dtAsBirthday"), birth);
    app->ui().click(QStringLiteral("btnNextToMain"));

    if (!refused) {
        QVERIFY(app->platform.messages.isEmpty());
        QCOMPARE(profileRows(app->ui().openFile()), QStringList{research + QLatin1Char('|') + birth});
        return;
    }
    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message box = app->platform.messages.first();
    QCOMPARE(box.text,
             ProfileDateCheck::problem(DateEntry::read(research).date, DateEntry::read(birth).date));
    // Both dates named.
    QVERIFY(box.text.contains(research) && box.text.contains(birth));
    QCOMPARE(box.caption, QStringLiteral("Внимание"));
    QCOMPARE(box.icon, Platform::Icon::Warning);
    QVERIFY(profileRows(app->ui().openFile()).isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(QApplication::focusWidget(), app->ui().widget(QStringLiteral("dtAsBirthday")));
}

// A new profile starts with both dates set to today: a birth date left so is asked about, and
// once the assessor has said it is right, not again.
void TestDateInput::birthDateOfTodayIsAskedOnce()
{
    newProfile();
    app->ui().type(QStringLiteral("dtAsBirthday"), today());

    app->platform.answerNextQuestion(false);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message question = app->platform.messages.first();
    QVERIFY(question.question);
    QCOMPARE(question.text, ProfileDateCheck::birthDateQuestion(QDate::currentDate()));
    QCOMPARE(question.caption, ProfileDateCheck::birthDateQuestionCaption());
    QCOMPARE(question.actionText, ProfileDateCheck::birthDateAcceptText());
    QVERIFY(profileRows(app->ui().openFile()).isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QCOMPARE(QApplication::focusWidget(), app->ui().widget(QStringLiteral("dtAsBirthday")));

    // Said to be right, but the profile is refused for another date: mended, it is stored
    // without the question again.
    app->platform.clearMessages();
    app->ui().type(QStringLiteral("dtResearch"), QStringLiteral("01.01.3024"));
    app->platform.answerNextQuestion(true);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(app->platform.messages.size(), 2);
    QVERIFY(app->platform.messages.at(0).question);
    QCOMPARE(app->platform.messages.at(1).caption, QStringLiteral("Ошибка"));
    QVERIFY(profileRows(app->ui().openFile()).isEmpty());

    app->platform.clearMessages();
    app->ui().type(QStringLiteral("dtResearch"), today());
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    QCOMPARE(profileRows(app->ui().openFile()), QStringList{today() + QLatin1Char('|') + today()});

    // Another profile screen asks afresh.
    app->open(app->ui().openFile());
    app->platform.answerNextQuestion(true);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY(app->platform.messages.first().question);
}

QTEST_MAIN(TestDateInput)
#include "tst_dateinput.moc"
