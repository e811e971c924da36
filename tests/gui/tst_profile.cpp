// The profile screen: the check that all five names are given, the save that inserts or
// updates the one Profile row, and texts and dates that come back exactly as typed.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "dateeditor.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the real window through the profile screen and checks three things after each step: the
// messages caught by app->platform, the state of the widgets, and the Profile table read straight
// from the .tlv file. A typical test creates or opens a file, fills the five text editors and the
// two date editors, then presses btnNextToMain or closes the window. The helpers share one fixed
// editor order, so a plain list index stands for the same name when typing, when reading back and
// in the data tables. The tests rely on prepare(), which writes the questionnaire and shows the
// window beforehand.
const QString ProfileIncomplete = QStringLiteral("Все поля обязательны для заполнения!");

// Two questions and two skills are enough here, because no test goes further than the first
// question appearing once the profile has been stored.
FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("A_"))
        .question(QStringLiteral("2"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("1"));
    q.skill(QStringLiteral("1"), 1, 1).skill(QStringLiteral("2"), 2, 2);
    return q;
}

// The order is a contract: researcher's surname, name and patronymic are 0 to 2, the assessed
// person's surname and name 3 and 4. The data rows below use these numbers, so moving an entry
// would silently test another editor. It follows the columns of Profile, except that the table has
// the research date between 2 and 3.
QList<QLineEdit*> textEditors(const TfrmMain& form)
{
    // The driver takes a non-const window, while the callers that merely read have a const one.
    // Nothing is changed through the cast here: the driver is used just to look up the editors.
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    return {ui.lineEdit(QStringLiteral("edResSurname")), ui.lineEdit(QStringLiteral("edResName")),
            ui.lineEdit(QStringLiteral("edResPatronymic")), ui.lineEdit(QStringLiteral("edAsSurname")),
            ui.lineEdit(QStringLiteral("edAsName"))};
}

// Needs one text for each of the five editors, in the order of textEditors(); a shorter list would
// run past its end in at(). An empty string leaves that editor empty. The research date is not
// touched, so a test that cares about it sets it afterwards.
void typeProfile(TfrmMain& form, const QStringList& texts)
{
    const WindowDriver ui(&form);
    const QList<QLineEdit*> editors = textEditors(form);
    for (int i = 0; i < editors.size(); ++i)
        ui.type(editors[i], texts.at(i));
    // A birth date other than today's, which would be asked about.
    ui.type(QStringLiteral("dtAsBirthday"), QString::fromLatin1(AppFixture::BirthDate));
}

// Gives the texts in the order typeProfile() takes them, so a list that was typed can be compared
// directly with what is shown.
QStringList shownTexts(const TfrmMain& form)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    QStringList texts;
    for (const QLineEdit* edit : textEditors(form))
        texts.append(edit->text());
    return texts;
}

// Reads the file itself rather than the window. The rowid comes first and the columns are joined
// by "|", so a stored profile reads "1|surname|name|..." and a second inserted row would show up
// as another entry. Without a stored profile the list is empty.
QStringList profileRows(const QString& file)
{
    return TestDb::rows(file, QStringLiteral("SELECT rowid, * FROM Profile ORDER BY rowid"));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending; the pair must keep matching names.
class TestProfile : public WindowTestCase
{
    Q_OBJECT

private slots:

    void incompleteProfileWritesNothing_data();
    void incompleteProfileWritesNothing();
    void blanksCountAsFilledAndAnyDatesPass();
    void newFileInsertsRowOneAndShowsQuestionOne();
    void reopenedFileShowsTheProfileAndSaveUpdatesIt();
    void openedFileWithoutProfileRowGetsOneOnSave();
    void textsComeBackUnchanged_data();
    void textsComeBackUnchanged();
    void datesAreWrittenAlikeOnEveryMachine_data();
    void datesAreWrittenAlikeOnEveryMachine();
    void datesFromOtherMachinesAreRead_data();
    void datesFromOtherMachinesAreRead();
    void openOnTheProfileScreenReplacesTheTypedProfile();
    void closingKeepsNoTypedProfileSilently_data();
    void closingKeepsNoTypedProfileSilently();
    void closingStoresAChangedStoredProfile();
    void newFileStartsWithTheLastAssessor();
    void emptyTextIsFocusedAndMarked_data();
    void emptyTextIsFocusedAndMarked();
    void implausibleDatesAreRefused_data();
    void implausibleDatesAreRefused();
    void fileWithAnImplausibleDateIsRefused_data();
    void fileWithAnImplausibleDateIsRefused();

private:
    // Declared outside the slots section on purpose: as a private slot it would be run as a test
    // of its own.
    void prepare() override;
};

// The questionnaire goes into the program's directory before the window is shown, so it is already
// there for whatever the window or a later create() reads.
void TestProfile::prepare()
{
    questionnaire().writeInto(app->dir());
    app->show();
}

void TestProfile::incompleteProfileWritesNothing_data()
{
    // The number is the position in textEditors(); the row name says which editor that is.
    QTest::addColumn<int>("emptyEditor");
    QTest::newRow("researcher's surname") << 0;
    QTest::newRow("researcher's name") << 1;
    QTest::newRow("researcher's patronymic") << 2;
    QTest::newRow("assessed person's surname") << 3;
    QTest::newRow("assessed person's name") << 4;
}

// Leaves exactly one of the five texts empty, so the refusal can be due to that one alone, and
// shows that a refused save touches neither the file nor the screen.
void TestProfile::incompleteProfileWritesNothing()
{
    QFETCH(int, emptyEditor);
    app->create(QStringLiteral("child.tlv"));
    const QString file = app->ui().openFile();
    // Recording starts after create(), so what creating the file writes is not counted. Checking
    // the recorded writes as well as the rows also catches a save that writes something and then
    // takes it back.
    FixtureDb::recordWrites(file);
    QStringList texts(5, QStringLiteral("Имя"));
    texts[emptyEditor].clear();
    typeProfile(*app->form, texts);

    app->ui().click(QStringLiteral("btnNextToMain"));

    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages[0].text, ProfileIncomplete);
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Внимание"));
    QCOMPARE(app->platform.messages[0].icon, Platform::Icon::Warning);
    QVERIFY(FixtureDb::writes(file).isEmpty());
    QVERIFY(profileRows(file).isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    // A refusal must leave the typed texts in place; otherwise the assessor would have to enter
    // the other four again.
    QCOMPARE(shownTexts(*app->form), texts);
}

// The check is for an empty text, not for a blank one: a single space passes and is stored as that
// space, untrimmed. The birth date in 1901 lies just inside the range that begins on 01.01.1900.
void TestProfile::blanksCountAsFilledAndAnyDatesPass()
{
    app->create(QStringLiteral("child.tlv"));
    typeProfile(*app->form, QStringList(5, QStringLiteral(" ")));
    // Any birth date before the assessment passes, however long before.
    app->ui().dateEdit(QStringLiteral("dtResearch"))->setDate(QDate(2020, 1, 1));
    // Set after typeProfile(), which types a birth date of its own and would otherwise overwrite
    // this one.
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(1901, 1, 1));
    app->ui().click(QStringLiteral("btnNextToMain"));

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(profileRows(app->ui().openFile()),
             QStringList{QStringLiteral("1| | | |01.01.2020| | |01.01.1901")});
}

// Follows a complete save from the typed texts to the stored row and on to the first question.
void TestProfile::newFileInsertsRowOneAndShowsQuestionOne()
{
    app->create(QStringLiteral("child.tlv"));
    typeProfile(*app->form, {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                             QStringLiteral("Смирнов"), QStringLiteral("Миша")});
    // A leap day checks that the date survives as it is. The birth date below has a day that is
    // also a valid month, so day and month swapped would be seen as 11.05.2017 instead of
    // 05.11.2017.
    app->ui().dateEdit(QStringLiteral("dtResearch"))->setDate(QDate(2024, 2, 29));
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(2017, 11, 5));
    app->ui().click(QStringLiteral("btnNextToMain"));

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(profileRows(app->ui().openFile()),
             QStringList{QStringLiteral("1|Петрова|Анна|Сергеевна|29.02.2024|Смирнов|Миша|05.11.2017")});
    QVERIFY(!app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("1"));
    QVERIFY(app->ui().button(QStringLiteral("btnYes"))->isEnabled());
    QVERIFY(app->ui().button(QStringLiteral("btnNo"))->isEnabled());
    QVERIFY(app->ui().button(QStringLiteral("btnNext"))->isEnabled());
    // Question 1 has nothing before it, so going back is the one move that stays disabled.
    QVERIFY(!app->ui().button(QStringLiteral("btnPrevious"))->isEnabled());
    QVERIFY(app->ui().FieldHolders().isEmpty());
}

// The second save must change the existing row: the result is still a single row with rowid 1,
// where an insert would have left the old profile and added a second one.
void TestProfile::reopenedFileShowsTheProfileAndSaveUpdatesIt()
{
    const QString file = app->startNewAssessment(QStringLiteral("child.tlv"));
    app->open(file);
    QCOMPARE(!app->ui().controller()->isNewFile(), true);
    // The stored profile has the same word in all five texts, so the single change to "Маша" below
    // stands out in the row.
    QCOMPARE(shownTexts(*app->form), QStringList(5, QStringLiteral("Иванова")));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), QDate::currentDate());

    app->ui().type(QStringLiteral("edAsName"), QStringLiteral("Маша"));
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(2015, 3, 8));
    app->ui().click(QStringLiteral("btnNextToMain"));

    QVERIFY(app->platform.messages.isEmpty());
    // The research date is not edited here, so the expected row takes today's date, the one the
    // editor was shown to hold after opening.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(profileRows(file),
             QStringList{QStringLiteral("1|Иванова|Иванова|Иванова|%1|Иванова|Маша|08.03.2015").arg(today)});
}

// A file can be an opened one and still have no Profile row. isNewFile() is false here although
// the save has to insert, so that flag cannot decide between insert and update; whether a row
// exists must.
void TestProfile::openedFileWithoutProfileRowGetsOneOnSave()
{
    const QString file = app->path(QStringLiteral("unfinished.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), file));
    app->open(file);
    QCOMPARE(!app->ui().controller()->isNewFile(), true);
    // With no row to show, the texts are empty and both date editors fall back to today.
    QCOMPARE(shownTexts(*app->form), QStringList(5, QString()));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), QDate::currentDate());
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), QDate::currentDate());

    app->fillProfile(QStringLiteral("Козлова"));
    // Both dates are moved away from today, so the row proves that they came from the editors and
    // not from the fallback.
    app->ui().dateEdit(QStringLiteral("dtResearch"))->setDate(QDate(2024, 5, 6));
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(2019, 7, 8));
    app->ui().click(QStringLiteral("btnNextToMain"));

    QCOMPARE(profileRows(file),
             QStringList{QStringLiteral("1|Козлова|Козлова|Козлова|06.05.2024|Козлова|Козлова|08.07.2019")});
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
}

void TestProfile::textsComeBackUnchanged_data()
{
    // Texts that would be damaged by building SQL from strings, by escaping, by trimming or by a
    // length limit. The statement-like row would close the quoted value and drop the table if it
    // were pasted into a statement instead of being passed as a value.
    QTest::addColumn<QString>("text");
    QTest::newRow("double quotes") << "Ольга \"Оля\" Петрова";
    QTest::newRow("apostrophe") << "О'Коннор";
    QTest::newRow("brackets") << "Иванов (Сидоров) [мл.] {2}";
    QTest::newRow("semicolon") << "Анна; Мария";
    QTest::newRow("statement-like") << "x'); DROP TABLE Profile; --";
    QTest::newRow("backslash and percent") << "C:\\дети\\100%";
    QTest::newRow("blanks around") << "  Анна  ";
    // A QLineEdit holds 32767 characters unless told otherwise. This text has 40000 and gets a
    // digit appended, so a cut would lose the end, digit included.
    QTest::newRow("longer than a plain line editor holds") << QString(40000, QChar(0x0416));
}

// Sends the text through the whole round: typed, stored, loaded by open() and shown again.
void TestProfile::textsComeBackUnchanged()
{
    QFETCH(QString, text);
    app->create(QStringLiteral("child.tlv"));
    const QString file = app->ui().openFile();
    // Each editor gets its own variant so that a column mix-up shows as well.
    QStringList texts;
    // For "О'Коннор" the five editors get "О'Коннор0" to "О'Коннор4"; with equal texts, two
    // swapped columns would go unnoticed.
    for (int i = 0; i < 5; ++i)
        texts.append(text + QString::number(i));
    typeProfile(*app->form, texts);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());

    app->open(file);
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(shownTexts(*app->form), texts);
    // Looks at the stored value directly. Were the text changed on saving and changed back on
    // loading, the screen would look right while the file held something else. Index 4 is the
    // assessed person's name.
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT AsName FROM Profile")).toString(), texts[4]);
}

void TestProfile::datesAreWrittenAlikeOnEveryMachine_data()
{
    // The stored form is dd.MM.yyyy whatever the locale shows. The formats with a two-digit year
    // matter most: they drop the century, so "19" could come back as 1919 instead of 2019, and
    // taking the shown text as the value would lose it for good.
    QTest::addColumn<QString>("localeFormat");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QString>("stored");

    QTest::newRow("dd.MM.yy, born 1950") << "dd.MM.yy" << QDate(1950, 3, 4) << "04.03.1950";
    QTest::newRow("dd.MM.yy, born 2019") << "dd.MM.yy" << QDate(2019, 12, 31) << "31.12.2019";
    QTest::newRow("M/d/yy, born 1948") << "M/d/yy" << QDate(1948, 7, 9) << "09.07.1948";
    QTest::newRow("dd.MM.yyyy, born 1950") << "dd.MM.yyyy" << QDate(1950, 3, 4) << "04.03.1950";
    QTest::newRow("yyyy-MM-dd, born 2011") << "yyyy-MM-dd" << QDate(2011, 1, 2) << "02.01.2011";
    QTest::newRow("d MMM yyyy (C locale), born 2011") << "d MMM yyyy" << QDate(2011, 1, 2) << "02.01.2011";
}

// Saves under one locale format and reads back under the same one, checking the stored text in
// between, so that two errors which cancel each other are caught too.
void TestProfile::datesAreWrittenAlikeOnEveryMachine()
{
    QFETCH(QString, localeFormat);
    QFETCH(QDate, birthday);
    QFETCH(QString, stored);

    // The restart comes first, so that the file is created, filled and stored entirely under the
    // format being tested.
    app->restartWithDateFormat(localeFormat);
    app->create(QStringLiteral("child.tlv"));
    const QString file = app->ui().openFile();
    app->fillProfile();
    app->ui().dateEdit(QStringLiteral("dtResearch"))->setDate(QDate(2024, 10, 1));
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(birthday);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT AsBirthday FROM Profile")).toString(), stored);

    // Puts another date into the editor before the file is opened again. Without this the birthday
    // would still be there from before, and the comparison would pass even if open() loaded no
    // date.
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(2000, 1, 1));
    app->open(file);
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), birthday);
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), QDate(2024, 10, 1));
}

void TestProfile::datesFromOtherMachinesAreRead_data()
{
    // The stored form has to be recognised by its own shape, not by the locale. Read the American
    // way, "04.03.1950" would be 3 April; expected is 4 March. In "12/25/2016" the 25 can only be
    // the day.
    QTest::addColumn<QString>("localeFormat");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("date");

    QTest::newRow("dd.MM.yyyy read in an M/d/yy locale") << "M/d/yy"
                                                         << "04.03.1950" << QDate(1950, 3, 4);
    QTest::newRow("yyyy-MM-dd read in a dd.MM.yy locale") << "dd.MM.yy"
                                                          << "1950-03-04" << QDate(1950, 3, 4);
    QTest::newRow("M/d/yyyy read in its own locale") << "M/d/yy"
                                                     << "12/25/2016" << QDate(2016, 12, 25);
}

// Inserts the row directly, as if another machine had written the file, because the save checked
// above writes only dd.MM.yyyy.
void TestProfile::datesFromOtherMachinesAreRead()
{
    QFETCH(QString, localeFormat);
    QFETCH(QString, stored);
    QFETCH(QDate, date);

    const QString file = app->path(QStringLiteral("moved.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), file));
    // The values go by column position: the research date is fourth and the birth date seventh.
    // Both get the same text, so both are checked for reading it alike.
    TestDb::exec(file, QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', ?, 'd', 'e', ?)"),
                 {stored, stored});
    app->restartWithDateFormat(localeFormat);
    app->open(file);

    // On failure the texts of the messages are printed, which tells why the file was turned down.
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtResearch"))->date(), date);
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), date);
}

// Opening a stored file while another profile is half typed: the stored one replaces it on screen
// without a question, and the typed one ends up in neither file.
void TestProfile::openOnTheProfileScreenReplacesTheTypedProfile()
{
    const QString stored = app->startNewAssessment(QStringLiteral("stored.tlv"));
    app->create(QStringLiteral("second.tlv"));
    // The assessor of the profile just stored; the child's texts empty.
    QCOMPARE(shownTexts(*app->form), (QStringList{QStringLiteral("Иванова"), QStringLiteral("Иванова"),
                                                  QStringLiteral("Иванова"), QString(), QString()}));
    app->fillProfile(QStringLiteral("набрано, но не сохранено"));

    // The answer has to be waiting before the menu item is chosen, since the file dialog is
    // answered while choose() runs.
    app->platform.answerNextFileDialog(stored);
    app->ui().choose(QStringLiteral("mnuFileOpen"));

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(shownTexts(*app->form), QStringList(5, QStringLiteral("Иванова")));
    QCOMPARE(!app->ui().controller()->isNewFile(), true);
    QCOMPARE(app->ui().openFile(), stored);
    // Nothing typed for the second file reached it.
    QVERIFY(profileRows(app->path(QStringLiteral("second.tlv"))).isEmpty());
}

// Closing the window on the profile screen with text typed and not stored: a profile that can
// be stored is stored, dropped or the window kept open, as the assessor says; one that cannot be
// stored is dropped only when the assessor says so. Nothing typed, nothing asked.
void TestProfile::closingKeepsNoTypedProfileSilently_data()
{
    QTest::addColumn<QStringList>("texts"); // typed; empty: nothing typed
    QTest::addColumn<QString>("question");  // the accept button of the question; empty: none
    QTest::addColumn<int>("answer");        // Platform::KeepAnswer, or 0/1 for a plain question
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("stored");

    const QStringList complete = {QStringLiteral("Петрова"), QStringLiteral("Анна"),
                                  QStringLiteral("Сергеевна"), QStringLiteral("Смирнов"),
                                  QStringLiteral("Миша")};
    // Lacks just the assessed person's name, which is enough to make the profile impossible to
    // store. Its rows therefore expect the plain question about closing without saving, with no
    // choice to store.
    QStringList incomplete = complete;
    incomplete[4].clear();
    // One int column carries the answers to both kinds of question, so the enum values are cast
    // here and cast back in the test.
    const int store = int(Platform::KeepAnswer::Store);
    const int discard = int(Platform::KeepAnswer::Discard);
    const int cancel = int(Platform::KeepAnswer::Cancel);

    QTest::newRow("nothing typed") << QStringList{} << QString() << 0 << true << false;
    QTest::newRow("complete, stored") << complete << "Сохранить" << store << true << true;
    QTest::newRow("complete, dropped") << complete << "Сохранить" << discard << true << false;
    QTest::newRow("complete, cancelled") << complete << "Сохранить" << cancel << false << false;
    QTest::newRow("incomplete, dropped") << incomplete << "Закрыть без сохранения" << 1 << true << false;
    QTest::newRow("incomplete, cancelled") << incomplete << "Закрыть без сохранения" << 0 << false << false;
}

// Compares three outcomes for each answer: whether the window closed, whether a row was written,
// and, if it stayed open, whether the screen is unchanged.
void TestProfile::closingKeepsNoTypedProfileSilently()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, stored);

    app->create(QStringLiteral("child.tlv"));
    const QString file = app->ui().openFile();
    if (!texts.isEmpty())
        typeProfile(*app->form, texts);
    const QStringList onScreen = shownTexts(*app->form);
    // The expected button text decides which kind of answer is prepared. It must be set before
    // close(), which asks its question before it returns. With no question expected, nothing is
    // prepared.
    if (question == QStringLiteral("Сохранить"))
        app->platform.answerNextStoreOrDiscard(Platform::KeepAnswer(answer));
    else if (!question.isEmpty())
        app->platform.answerNextQuestion(answer == 1);

    // close() returns false when the window refuses to close, which is how a cancelled question
    // shows.
    QCOMPARE(app->form->close(), closed);

    if (question.isEmpty()) {
        QVERIFY(app->platform.messages.isEmpty());
    } else {
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY(app->platform.messages[0].question);
        QCOMPARE(app->platform.messages[0].actionText, question);
        QVERIFY2(app->platform.messages[0].text.contains(QStringLiteral("не сохранены")),
                 qPrintable(app->platform.messages[0].text));
    }
    const QStringList rows = profileRows(file);
    QCOMPARE(rows.size(), stored ? 1 : 0);
    if (stored) {
        // Checked in two pieces, because the research date between them is today's and not fixed
        // by the test. The second piece ends in the birth date that typeProfile() typed.
        QVERIFY2(rows[0].contains(QStringLiteral("Петрова|Анна|Сергеевна|")), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains(QStringLiteral("|Смирнов|Миша|05.03.2018")), qPrintable(rows[0]));
    }
    if (!closed) {
        // The window stays on the profile screen with every text as typed.
        QVERIFY(app->form->isVisible());
        QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(shownTexts(*app->form), onScreen);
    }
}

// A stored profile changed on screen is stored anew when the assessor says so.
void TestProfile::closingStoresAChangedStoredProfile()
{
    // Stores a complete profile, then restarts and opens the file, so that what is on screen was
    // loaded from the file and not typed in this session.
    const QString file = app->startNewAssessment(QStringLiteral("stored.tlv"));
    app->restart();
    app->open(file);
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    // Shown as stored: closing asks nothing.
    QVERIFY(profileRows(file).value(0).contains(QStringLiteral("|Иванова|Иванова|")));
    app->ui().lineEdit(QStringLiteral("edAsName"))->clear();
    app->ui().type(QStringLiteral("edAsName"), QStringLiteral("Павел"));
    app->platform.answerNextStoreOrDiscard(Platform::KeepAnswer::Store);

    QVERIFY(app->form->close());

    // One message means that the store question was the only thing shown; a refusal would have
    // added a second. The single row below shows that the old profile was updated.
    QCOMPARE(app->platform.messages.size(), 1);
    const QStringList rows = profileRows(file);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].contains(QStringLiteral("|Иванова|Павел|")), qPrintable(rows[0]));
}

// A new file's profile starts with the assessor of the last profile stored on this computer,
// also after a restart; it is changed by typing, and what was stored last is what comes next.
// A profile refused or never stored is not remembered.
void TestProfile::newFileStartsWithTheLastAssessor()
{
    // Nothing has been stored yet, so there is no assessor to offer and all five texts start
    // empty.
    app->create(QStringLiteral("first.tlv"));
    QCOMPARE(shownTexts(*app->form), QStringList(5, QString()));
    typeProfile(*app->form, {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                             QStringLiteral("Смирнов"), QStringLiteral("Миша")});
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());

    app->restart();
    app->create(QStringLiteral("second.tlv"));
    QCOMPARE(shownTexts(*app->form), (QStringList{QStringLiteral("Петрова"), QStringLiteral("Анна"),
                                                  QStringLiteral("Сергеевна"), QString(), QString()}));
    // Typing goes where it is due: the child's surname.
    QCOMPARE(app->form->focusWidget(), app->ui().widget(QStringLiteral("edAsSurname")));
    // Replaces just the surname and keeps the offered name and patronymic. The row must then mix
    // typed and offered texts: "Кузнецова|Анна|Сергеевна".
    app->ui().type(QStringLiteral("edResSurname"), QStringLiteral("Кузнецова"));
    app->ui().type(QStringLiteral("edAsSurname"), QStringLiteral("Орлов"));
    app->ui().type(QStringLiteral("edAsName"), QStringLiteral("Петя"));
    app->ui().type(QStringLiteral("dtAsBirthday"), QString::fromLatin1(AppFixture::BirthDate));
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(
        TestDb::rows(app->path(QStringLiteral("second.tlv")),
                     QStringLiteral("SELECT ResSurname, ResName, ResPatronymic, AsSurname FROM Profile")),
        QStringList{QStringLiteral("Кузнецова|Анна|Сергеевна|Орлов")});

    // A profile typed but refused changes nothing of what is remembered.
    app->create(QStringLiteral("third.tlv"));
    // The file starts with Кузнецова, Анна, Сергеевна; the name is changed to Ольга, but the
    // child's texts are empty, so the save is refused. The fourth file must offer Анна again,
    // which shows that remembering happens on storing and not on typing or on pressing the button.
    app->ui().type(QStringLiteral("edResName"), QStringLiteral("Ольга"));
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(app->platform.messageTexts(), QStringList{ProfileIncomplete});
    app->platform.clearMessages();

    app->restart();
    app->create(QStringLiteral("fourth.tlv"));
    QCOMPARE(shownTexts(*app->form), (QStringList{QStringLiteral("Кузнецова"), QStringLiteral("Анна"),
                                                  QStringLiteral("Сергеевна"), QString(), QString()}));
}

void TestProfile::emptyTextIsFocusedAndMarked_data()
{
    // The positions must be in ascending order, because the test takes the first one as the editor
    // that gets the focus. The last row has one gap among the researcher's texts and one among the
    // assessed person's.
    QTest::addColumn<QList<int>>("empty");
    QTest::newRow("assessor's surname") << QList<int>{0};
    QTest::newRow("assessor's patronymic") << QList<int>{2};
    QTest::newRow("child's name") << QList<int>{4};
    QTest::newRow("two, the first takes the focus") << QList<int>{1, 3};
}

// «Далее» with a text left empty: beside the message the first empty editor has the focus and
// every empty one is marked; the mark goes once it is filled.
void TestProfile::emptyTextIsFocusedAndMarked()
{
    QFETCH(QList<int>, empty);
    app->create(QStringLiteral("child.tlv"));
    QStringList texts(5, QStringLiteral("Имя"));
    for (int index : empty)
        texts[index].clear();
    typeProfile(*app->form, texts);
    // Moves the focus away from the editors, so that finding it in one afterwards proves that the
    // refusal put it there.
    app->ui().button(QStringLiteral("btnNextToMain"))->setFocus();

    app->ui().click(QStringLiteral("btnNextToMain"));

    QCOMPARE(app->platform.messageTexts(), QStringList{ProfileIncomplete});
    // Cleared so that the check at the end is about the second press alone.
    app->platform.clearMessages();
    const QList<QLineEdit*> editors = textEditors(*app->form);
    QCOMPARE(app->form->focusWidget(), static_cast<QWidget*>(editors.at(empty.first())));
    for (int i = 0; i < editors.size(); ++i) {
        // A property that was never set reads as false, so editors that were filled from the start
        // need no special case. The property and the style sheet must agree for all five.
        QCOMPARE(editors[i]->property("missing").toBool(), empty.contains(i));
        QCOMPARE(editors[i]->styleSheet().isEmpty(), !empty.contains(i));
    }

    // Typing alone removes the mark, without another press of the button, and only from the editor
    // that was filled.
    app->ui().type(editors.at(empty.first()), QStringLiteral("А"));
    QCOMPARE(editors.at(empty.first())->property("missing").toBool(), false);
    QVERIFY(editors.at(empty.first())->styleSheet().isEmpty());
    // A text still empty keeps its mark until «Далее» is pressed with it filled.
    for (int index : empty.mid(1))
        QVERIFY(editors.at(index)->property("missing").toBool());
    // With a single empty text mid(1) is an empty list and these loops do nothing. For the
    // positions 1 and 3, editor 3 is still marked after editor 1 was filled, and is filled here.
    for (int index : empty.mid(1))
        app->ui().type(editors.at(index), QStringLiteral("Б"));
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app->platform.messages.isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
}

void TestProfile::implausibleDatesAreRefused_data()
{
    QTest::addColumn<QDate>("research");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QString>("named");
    // The other date in a row is a plausible one, so the message can name only the date under
    // test. 1800 and 1752 lie within the editor's range but before 1900, so it is the save that
    // has to refuse them.
    const QDate fine(2020, 5, 6);
    // The date editor reaches back to 1752: an earlier year was once put there silently.
    QTest::newRow("birth date of 1800") << fine << QDate(1800, 1, 1) << "Дата рождения «01.01.1800»";
    QTest::newRow("birth date of 1752") << fine << QDate(1752, 9, 14) << "Дата рождения «14.09.1752»";
    QTest::newRow("research date in 3024")
        << QDate(3024, 2, 1) << QDate(2019, 1, 1) << "Дата оценки «01.02.3024»";
}

// The dates are set last, so that nothing fillProfile() puts there takes their place.
void TestProfile::implausibleDatesAreRefused()
{
    QFETCH(QDate, research);
    QFETCH(QDate, birthday);
    QFETCH(QString, named);
    app->create(QStringLiteral("child.tlv"));
    app->fillProfile();
    app->ui().dateEdit(QStringLiteral("dtResearch"))->setDate(research);
    app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->setDate(birthday);
    app->ui().click(QStringLiteral("btnNextToMain"));

    QCOMPARE(app->platform.messages.size(), 1);
    // The message must start with the field and the date as entered, and give the allowed range.
    // The year in which the range ends is left out of the comparison.
    QVERIFY2(app->platform.messages[0].text.startsWith(named) &&
                 app->platform.messages[0].text.contains(QStringLiteral("с 01.01.1900 по 31.12.")),
             qPrintable(app->platform.messages[0].text));
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Ошибка"));
    QVERIFY(profileRows(app->ui().openFile()).isEmpty());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    // The refused date stays in the editor as entered, neither moved to the nearest allowed one
    // nor reset.
    QCOMPARE(app->ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), birthday);
}

void TestProfile::fileWithAnImplausibleDateIsRefused_data()
{
    // One date before the range, one with a negative year and one far beyond it, written straight
    // into the file, since the save would refuse to store them.
    QTest::addColumn<QString>("stored");
    QTest::newRow("year 1500") << "01.01.1500";
    QTest::newRow("negative year") << "01.03.-0005";
    QTest::newRow("year 9999") << "31.12.9999";
}

// The research date in the row is a good one, so the message has to name AsBirthday and quote the
// stored text.
void TestProfile::fileWithAnImplausibleDateIsRefused()
{
    QFETCH(QString, stored);
    const QString file = app->path(QStringLiteral("old.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), file));
    TestDb::exec(file,
                 QStringLiteral("INSERT INTO Profile VALUES ('a', 'b', 'c', '01.02.2024', 'd', 'e', ?)"),
                 {stored});
    // Taken after the row was inserted and before the program opens the file. The local QFile
    // closes when the lambda returns, so it is not still open during open(). If reading failed,
    // the empty result would not match at the end.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    app->open(file);

    QCOMPARE(app->platform.messages.size(), 1);
    // Impossible, or not even read as a date: named either way.
    QVERIFY2(app->platform.messages[0].text.contains(QStringLiteral("дата")) &&
                 app->platform.messages[0].text.contains(QStringLiteral("(AsBirthday: «%1»)").arg(stored)),
             qPrintable(app->platform.messages[0].text));
    // A refused file is not shown even in part, and the comparison below shows that it is left as
    // it was, byte for byte.
    QVERIFY(!app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Creates the application object and runs the slots. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
