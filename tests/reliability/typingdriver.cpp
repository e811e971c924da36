// The real window, offscreen, with an assessor typing comments at a steady pace, for tests that
// end it from outside (SIGKILL, SIGTERM) at any moment and then look into the file. It creates
// <folder>/child.tlv through the create command, confirms a profile and types into the comment
// boxes of question 1 (answered yes), moving to the next box now and then. Each key is
// announced once the box holds it, so the test knows what was typed when.
//
//   typingdriver <folder with Talvenor.db and Template.dat> <seed> <milliseconds per key>
//
// Lines: "READY <boxes>", then "K <box> <characters typed into that box>" after each key.
// Anything that goes wrong before typing: "FAILED <reason>" and exit code 3.
#include "scriptedplatform.h"
#include "terminationsignals.h"
#include "typingscript.h"
#include "unMain.h"
#include "windowdriver.h"
#include "workflowfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    // Unbuffered: a line the test reads was written before the process ended.
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString& reason)
{
    say("FAILED " + reason.toUtf8());
    return 3;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: typingdriver <folder> <seed> <milliseconds per key>\n", stderr);
        return 1;
    }
    const QString folder = args.at(1);
    QRandomGenerator random(args.at(2).toUInt());
    const int keyInterval = args.at(3).toInt();

    ScriptedPlatform platform(folder);
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    TerminationSignals termination;
    QTimer typing;
    // Typing stops before the comments are stored, so that every key announced is stored.
    QObject::connect(&termination, &TerminationSignals::received, &typing, &QTimer::stop);
    QObject::connect(&termination, &TerminationSignals::received, &form, &TfrmMain::TerminationRequested);
    if (!termination.isWatching())
        return fail(QStringLiteral("no signal handlers"));

    form.show();
    platform.answerNextFileDialog(QDir(folder).filePath(QStringLiteral("child.tlv")));
    ui.click(QStringLiteral("btnCreateMatrix"));
    for (QLineEdit* edit :
         {ui.lineEdit(QStringLiteral("edResSurname")), ui.lineEdit(QStringLiteral("edResName")),
          ui.lineEdit(QStringLiteral("edResPatronymic")), ui.lineEdit(QStringLiteral("edAsSurname")),
          ui.lineEdit(QStringLiteral("edAsName"))})
        ui.type(edit, QStringLiteral("Иванова"));
    // A birth date other than today's, which would be asked about.
    ui.type(QStringLiteral("dtAsBirthday"), QStringLiteral("05.03.2018"));
    ui.click(QStringLiteral("btnNextToMain"));
    if (!platform.messages.isEmpty())
        return fail(platform.messageTexts().join(QLatin1Char(' ')));
    if (ui.FieldHolders().isEmpty())
        return fail(QStringLiteral("no comment boxes on question 1"));
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return fail(QStringLiteral("the window did not become active"));

    const int boxes = int(ui.FieldHolders().size());
    QVector<QString> scripts;
    QVector<int> typed(boxes, 0);
    for (int box = 0; box < boxes; ++box)
        scripts.append(typingScript(box));
    int box = 0;
    int untilSwitch = 0;
    ui.FieldHolders()[box].memComment->setFocus();

    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (untilSwitch-- <= 0) {
            // Another box takes the focus: the one left loses it.
            box = int(random.bounded(boxes));
            untilSwitch = 20 + int(random.bounded(100));
            ui.FieldHolders()[box].memComment->setFocus();
        }
        QPlainTextEdit* target = ui.FieldHolders()[box].memComment;
        const QChar ch = scripts[box].at(typed[box]);
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else
            typeText(target, QString(ch));
        ++typed[box];
        say("K " + QByteArray::number(box) + ' ' + QByteArray::number(typed[box]));
    });
    typing.start(keyInterval);
    say("READY " + QByteArray::number(boxes));
    return app.exec();
}
