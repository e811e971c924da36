// `talvenor FILE.tlv`: the window starts with the file opened as «Открыть существующую» opens
// it once the file is chosen. A file that cannot serve gets the same refusal box, and the file
// choice screen stays.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "badassessmentfiles.h"
#include "dateeditor.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so a file that has
// vanished does not compare equal to an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A copy of the template, as the damages of the corpus expect it.
QString copyTemplate(const AppFixture& app, const QString& name)
{
    const QString path = app.path(name);
    // Throws because QVERIFY returns without a value on failure and cannot be used in a function
    // that returns a string.
    if (!QFile::copy(app.path(QStringLiteral("Template.dat")), path))
        throw std::runtime_error("cannot copy the template");
    // The copy takes over the permissions of the template; without the right to write, the profile
    // could not be inserted nor a damage applied.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A copy of the template with a stored profile.
QString writeAssessment(const AppFixture& app, const QString& name)
{
    const QString path = copyTemplate(app, name);
    // The seven values are bound in the order of the columns: first the researcher and the
    // research date, then the assessed child. Dates are stored as day.month.year text.
    TestDb::exec(
        path,
        QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                       "AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"),
         QStringLiteral("10.09.2023"), QStringLiteral("Иванов"), QStringLiteral("Петя"),
         QStringLiteral("05.03.2017")});
    return path;
}

} // namespace

class TestStartWithFile : public QObject
{
    Q_OBJECT

private slots:
    void fileOpensOnTheProfileScreen();
    void relativePathIsTakenFromTheWorkingFolder();
    void refusedFileKeepsTheFileChoice_data();
    void refusedFileKeepsTheFileChoice();
};

// Calls OpenMatrixFile directly, with no file dialog. The profile has to be written before that
// call, since the fields checked below are filled from the file.
void TestStartWithFile::fileOpensOnTheProfileScreen()
{
    AppFixture app;
    const QString path = writeAssessment(app, QStringLiteral("Иванов Петя.tlv"));
    app.show();
    QVERIFY(app.form->OpenMatrixFile(path));

    QVERIFY(app.platform.messages.isEmpty());
    QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app.ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QCOMPARE(app.ui().openFile(), path);
    // The window and its controller are each asked for the path, so the two must agree on which
    // file is open.
    QCOMPARE(app.ui().controller()->filePath(), path);
    QVERIFY(app.ui().controller()->isFileOpen());
    QCOMPARE(app.ui().lineEdit(QStringLiteral("edAsSurname"))->text(), QStringLiteral("Иванов"));
    QCOMPARE(app.ui().lineEdit(QStringLiteral("edResPatronymic"))->text(), QStringLiteral("Ивановна"));
    // The stored text 05.03.2017 has to be read day first: 5 March, not 3 May.
    QCOMPARE(app.ui().dateEdit(QStringLiteral("dtAsBirthday"))->date(), QDate(2017, 3, 5));
    // Opened, not created: «Далее» updates the stored profile.
    QCOMPARE(!app.ui().controller()->isNewFile(), true);
}

void TestStartWithFile::relativePathIsTakenFromTheWorkingFolder()
{
    AppFixture app;
    const QString path = writeAssessment(app, QStringLiteral("оценка.tlv"));
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so the old one is kept for putting back.
    QVERIFY(QDir::setCurrent(app.dir()));
    app.show();
    const bool opened = app.form->OpenMatrixFile(QStringLiteral("оценка.tlv"));
    // Restored before the result is checked: a failing QVERIFY leaves the function at once, and
    // the tests after it would run in this fixture's folder.
    QDir::setCurrent(before);
    QVERIFY(opened);
    // The full path, so that nothing depends on the working folder later.
    QCOMPARE(app.ui().openFile(), QFileInfo(path).absoluteFilePath());
}

// Gives one row for each damage whose outcome is Refused. The row carries the index in the full
// list, not a count of refused ones, and the test takes the damage from all() by that index, so
// the list must keep its order between calls.
void TestStartWithFile::refusedFileKeepsTheFileChoice_data()
{
    QTest::addColumn<int>("index");
    const QVector<BadAssessmentFiles::Damage> damages = BadAssessmentFiles::all();
    for (int i = 0; i < damages.size(); ++i) {
        if (damages[i].outcome == BadAssessmentFiles::Outcome::Refused)
            QTest::newRow(qPrintable(damages[i].name)) << i;
    }
}

void TestStartWithFile::refusedFileKeepsTheFileChoice()
{
    QFETCH(int, index);
    const BadAssessmentFiles::Damage damage = BadAssessmentFiles::all().at(index);
    AppFixture app;
    const QString path = copyTemplate(app, QStringLiteral("плохой файл.tlv"));
    damage.apply(path);
    // Read after the damage is applied, so the later comparison shows whether the refused opening
    // changed the file.
    const QByteArray before = bytesOf(path);
    app.show();

    QVERIFY(!app.form->OpenMatrixFile(path));
    QCOMPARE(app.platform.messages.size(), 1);
    const ScriptedPlatform::Message box = app.platform.messages.first();
    QCOMPARE(box.icon, Platform::Icon::Error);
    // The box must name the file with the platform's separators and end by asking for another one,
    // whatever the reason given between.
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)) &&
                 box.text.endsWith(QStringLiteral(" Выберите другой файл.")),
             qPrintable(box.text));
    QVERIFY(app.ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    QVERIFY(!app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    // A refusal must leave nothing half open: the controller has no file and the window no path.
    QVERIFY(!app.ui().controller()->isFileOpen());
    QVERIFY(app.ui().openFile().isEmpty());
    QCOMPARE(bytesOf(path), before);

    // «Открыть существующую» takes the same path to the same box.
    app.platform.clearMessages();
    // The messages were cleared, so the comparison below demands exactly one box again, with the
    // same text word for word.
    app.open(path);
    QCOMPARE(app.platform.messageTexts(), QStringList{box.text});
    QVERIFY(app.ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestStartWithFile)
#include "tst_startwithfile.moc"
