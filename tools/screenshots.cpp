// Renders the program's screens offscreen to PNG files, for a look at the layout and for
// the README: the file choice, the profile, the question screen with a rating view of several
// fields and categories (also enlarged, and at 200 % on a 1280 x 800 screen, drawn by a second
// run of this tool with that scale), the same question as the compact list (at the design size,
// enlarged, scrolled, and at 200 %), Qt's file dialog with its Russian texts, and the rating
// guidance (the «Как оценивать» window and a selector's tooltip), the «Оценки в папке…» window
// and the question screen of a new assessment with carried ratings, each on a 1280 x 800 screen
// at 100 and 200 %.
// Usage: talvenor_screenshots <output folder>
#include "appfixture.h"
#include "appsetup.h"
#include "assessmentcontroller.h"
#include "caseloadwindow.h"
#include "dateeditor.h"
#include "qtplatform.h"
#include "questionnairefixture.h"
#include "ratingguidancedialog.h"
#include "testdb.h"
#include "windowdriver.h"
#include "workflowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolTip>

#include <cstdio>

namespace {

// A questionnaire of our own, so that the pictures do not change with the shipped one.
FixtureQuestionnaire sampleQuestionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1а"), QStringLiteral("1б"), QStringLiteral("1б"), QStringLiteral("A_"),
               QStringLiteral("Уровень 1. Ненамеренное поведение: выражение дискомфорта"));
    q.questions.last().Question = QStringLiteral(
        "Видно ли по поведению ребёнка, что ему неудобно, больно или страшно, даже если он ещё "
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
    // Some skills never rated, as during an assessment.
    q.storedValues = {{1, 2}, {2, 1},          {3, 2},          {5, 1},
                      {8, 1}, {7, QVariant()}, {9, QVariant()}, {10, QVariant()}};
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

// The profile as the sample shows it.
void fillSampleProfile(TfrmMain& form)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    ui.type(QStringLiteral("edResSurname"), QStringLiteral("Петрова"));
    ui.type(QStringLiteral("edResName"), QStringLiteral("Анна"));
    ui.type(QStringLiteral("edResPatronymic"), QStringLiteral("Сергеевна"));
    ui.dateEdit(QStringLiteral("dtResearch"))->setDate(QDate(2024, 10, 14));
    ui.type(QStringLiteral("edAsSurname"), QStringLiteral("Смирнов"));
    ui.type(QStringLiteral("edAsName"), QStringLiteral("Миша"));
    ui.dateEdit(QStringLiteral("dtAsBirthday"))->setDate(QDate(2017, 3, 8));
}

bool noMessages(const AppFixture& app)
{
    for (const QString& text : app.platform.messageTexts())
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
    return app.platform.messages.isEmpty();
}

// The question screen as a child run sees it (started with a scale factor by renderInChild()),
// in the design's view or the compact list.
int renderQuestionScreenOnly(const QDir& out, const QString& name, bool compact)
{
    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    app.show();
    app.ui().useCompactView(compact);
    app.create(QStringLiteral("Смирнов Миша.tlv"));
    fillSampleProfile(*app.form);
    app.ui().click(QStringLiteral("btnNextToMain"));
    bool ok = save(app.form.get(), out.filePath(name));
    ok &= noMessages(app);
    return ok ? 0 : 1;
}

bool fitsScreen(const QWidget* widget, const QString& name)
{
    const QRect area = widget->screen()->availableGeometry();
    const bool fits = widget->width() <= area.width() && widget->height() <= area.height();
    std::printf("%s: %d x %d on a free area of %d x %d%s\n", qPrintable(name), widget->width(),
                widget->height(), area.width(), area.height(), fits ? "" : ", does not fit");
    return fits;
}

// The «Как оценивать» window beside the question screen, and the tooltip of the first rating
// selector, as a child run sees them (started with a scale factor by renderInChild()).
int renderGuidance(const QDir& out, const QString& suffix)
{
    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    app.show();
    app.create(QStringLiteral("Смирнов Миша.tlv"));
    fillSampleProfile(*app.form);
    app.ui().click(QStringLiteral("btnNextToMain"));

    RatingGuidanceDialog* dialog = RatingGuidanceDialog::showFor(app.form.get());
    const QString windowName = QStringLiteral("guidance-window%1.png").arg(suffix);
    bool ok = save(dialog, out.filePath(windowName)) && fitsScreen(dialog, windowName);
    dialog->hide();

    QComboBox* selector = app.form->findChild<QComboBox*>();
    if (!selector) {
        std::fprintf(stderr, "no rating selector on the question screen\n");
        return 1;
    }
    const QPoint at = selector->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, selector->mapToGlobal(at));
    QApplication::sendEvent(selector, &help);
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    const QString tipName = QStringLiteral("guidance-tooltip%1.png").arg(suffix);
    if (!tip) {
        std::fprintf(stderr, "the selector shows no tooltip\n");
        return 1;
    }
    ok &= save(tip, out.filePath(tipName)) && fitsScreen(tip, tipName);
    QToolTip::hideText();
    ok &= noMessages(app);
    return ok ? 0 : 1;
}

// An assessment of the sample questionnaire in the fixture's folder: the child's profile assessed
// on date, and ratings by rating row.
QString writeSampleAssessment(const AppFixture& app, const QString& fileName, const QStringList& child,
                              const QDate& birth, const QDate& date, const QMap<int, int>& ratings)
{
    const QString path = app.path(fileName);
    QFile::copy(app.path(QStringLiteral("Template.dat")), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::exec(
        path,
        QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                       "AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
         date.toString(QStringLiteral("dd.MM.yyyy")), child.at(0), child.at(1),
         birth.toString(QStringLiteral("dd.MM.yyyy"))});
    TestDb::exec(path, QStringLiteral("UPDATE User SET Value = NULL"));
    for (auto rating = ratings.cbegin(); rating != ratings.cend(); ++rating)
        TestDb::exec(path, QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                     {rating.value(), rating.key()});
    return path;
}

// «Оценки в папке…» over a folder of several children's assessments and a damaged file, and the
// question screen of a new assessment begun from the last one, its ratings carried and not yet
// looked at; as a child run sees them (started with a scale factor by renderInChild()).
int renderCaseload(const QDir& out, const QString& suffix)
{
    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    const QStringList misha{QStringLiteral("Смирнов"), QStringLiteral("Миша")};
    const QStringList anya{QStringLiteral("Кузнецова"), QStringLiteral("Аня")};
    const QStringList dima{QStringLiteral("Орлов"), QStringLiteral("Дима")};
    writeSampleAssessment(app, QStringLiteral("Смирнов Миша 12.10.2023.tlv"), misha, QDate(2017, 3, 8),
                          QDate(2023, 10, 12), {{1, 1}, {3, 1}, {5, 0}});
    writeSampleAssessment(app, QStringLiteral("Смирнов Миша 15.04.2024.tlv"), misha, QDate(2017, 3, 8),
                          QDate(2024, 4, 15), {{1, 2}, {2, 1}, {3, 1}, {5, 1}});
    const QString last =
        writeSampleAssessment(app, QStringLiteral("Смирнов Миша 14.10.2024.tlv"), misha, QDate(2017, 3, 8),
                              QDate(2024, 10, 14), {{1, 2}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {8, 1}});
    writeSampleAssessment(app, QStringLiteral("Кузнецова Аня 03.09.2024.tlv"), anya, QDate(2019, 6, 21),
                          QDate(2024, 9, 3), {{1, 2}, {2, 2}, {4, 1}});
    writeSampleAssessment(app, QStringLiteral("Кузнецова Аня 20.02.2025.tlv"), anya, QDate(2019, 6, 21),
                          QDate(2025, 2, 20), {{1, 2}, {2, 2}, {3, 1}, {4, 2}, {6, 1}});
    writeSampleAssessment(app, QStringLiteral("Орлов Дима.tlv"), dima, QDate(2020, 1, 30), QDate(2025, 1, 28),
                          {{1, 1}});
    {
        QFile damaged(app.path(QStringLiteral("копия с флешки.tlv")));
        damaged.open(QIODevice::WriteOnly);
        damaged.write("SQLite format 3\0 cut off in the middle of a copy");
    }
    app.show();
    app.platform.answerNextFileDialog(app.dir());
    app.ui().choose(QStringLiteral("mnuFileCaseload"));
    auto* caseload = app.form->findChild<CaseloadWindow*>();
    if (!caseload) {
        std::fprintf(stderr, "no caseload window\n");
        return 1;
    }
    const QString caseloadName = QStringLiteral("caseload%1.png").arg(suffix);
    bool ok = save(caseload, out.filePath(caseloadName)) && fitsScreen(caseload, caseloadName);
    caseload->close();

    // The next assessment of Миша, begun from the last one.
    app.open(last);
    app.platform.answerNextFileDialog(app.path(QStringLiteral("Смирнов Миша 14.04.2025.tlv")));
    app.ui().choose(QStringLiteral("mnuFileNewOfChild"));
    app.platform.clearMessages();
    app.ui().click(QStringLiteral("btnNextToMain"));
    // One rating looked at already.
    QTest::keyClick(app.ui().selectors().first(), Qt::Key_Space);
    const QString carriedName = QStringLiteral("question-carried%1.png").arg(suffix);
    ok &= save(app.form.get(), out.filePath(carriedName)) && fitsScreen(app.form.get(), carriedName);
    ok &= noMessages(app);
    return ok ? 0 : 1;
}

// This tool again, in a part of its own: with a scale factor on a 1280 x 800 screen of the
// offscreen platform, or with a Russian system locale.
bool renderInChild(const QDir& out, const QStringList& arguments, const QMap<QString, QString>& variables)
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
    file.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{out.absolutePath()} + arguments);
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit &&
           child.exitCode() == 0;
}

// Qt's own file dialog, as the create command shows it, with Qt's Russian texts loaded the way
// the program loads them at start (run with a Russian system locale, for the dates and sizes).
int renderFileDialog(const QDir& out)
{
    if (!loadQtTranslations(*QCoreApplication::instance(), QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "Qt's Russian translations are missing (qt6-translations-l10n)\n");
        return 1;
    }
    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    app.show();
    app.create(QStringLiteral("Смирнов Миша.tlv"));
    const QString folder = app.dir();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QtPlatform::setUpFileDialog(dialog,
                                {QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv"),
                                 QStringLiteral("Талвенор: Создать новую"), folder, QStringLiteral("tlv"),
                                 QString()},
                                true);
    dialog.show();
    return save(&dialog, out.filePath(QStringLiteral("file-dialog-ru.png"))) ? 0 : 1;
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
    if (argc > 3 && QLatin1String(argv[2]) == QLatin1String("--question-only"))
        return renderQuestionScreenOnly(out, QString::fromLocal8Bit(argv[3]),
                                        argc > 4 && QLatin1String(argv[4]) == QLatin1String("--compact"));
    if (argc > 2 && QLatin1String(argv[2]) == QLatin1String("--file-dialog"))
        return renderFileDialog(out);
    if (argc > 3 && QLatin1String(argv[2]) == QLatin1String("--guidance"))
        return renderGuidance(out, QString::fromLocal8Bit(argv[3]));
    if (argc > 3 && QLatin1String(argv[2]) == QLatin1String("--caseload"))
        return renderCaseload(out, QString::fromLocal8Bit(argv[3]));

    AppFixture app(false);
    sampleQuestionnaire().writeInto(app.dir());
    TfrmMain& form = *app.form;
    const WindowDriver ui(&form);
    bool ok = true;

    app.show();
    ok &= save(&form, out.filePath(QStringLiteral("file-choice.png")));

    app.create(QStringLiteral("Смирнов Миша.tlv"));
    fillSampleProfile(form);
    ok &= save(&form, out.filePath(QStringLiteral("profile.png")));

    // Question 1 is answered yes in this questionnaire: "Далее" brings up its view.
    ui.click(QStringLiteral("btnNextToMain"));
    ok &= save(&form, out.filePath(QStringLiteral("question.png")));
    // The whole view, beyond what the scroll box shows at once.
    ok &= save(ui.widget(QStringLiteral("scrContent")), out.filePath(QStringLiteral("question-view.png")));

    // A file command from the question screen shows the profile in its window.
    app.open(app.ui().openFile());
    ok &= save(&form, out.filePath(QStringLiteral("profile-over-question.png")));

    // Back on the question screen, enlarged by the assessor and the view built again for the
    // new width: more rows at once.
    ui.click(QStringLiteral("btnNextToMain"));
    form.resize(form.width() + 240, form.height() + 300);
    QApplication::processEvents();
    // Away and back: the view of a question answered yes is built again on return.
    ui.click(QStringLiteral("btnNext"));
    ui.click(QStringLiteral("btnPrevious"));
    ok &= save(&form, out.filePath(QStringLiteral("question-enlarged.png")));
    ok &= noMessages(app);

    // The compact list at the size the window was given, and at the design size.
    ui.useCompactView(true);
    ok &= save(&form, out.filePath(QStringLiteral("question-compact-enlarged.png")));
    form.resize(form.width() - 240, form.height() - 300);
    QApplication::processEvents();
    ok &= save(&form, out.filePath(QStringLiteral("question-compact.png")));
    // The second field's caption at the top while its rows scroll under it.
    auto* compact = ui.find<QScrollArea>(QStringLiteral("scrCompact"));
    compact->verticalScrollBar()->setValue(ui.widget(QStringLiteral("rowSkill6"))->y() - 30);
    ok &= save(&form, out.filePath(QStringLiteral("question-compact-scrolled.png")));
    ui.useCompactView(false);
    ok &= noMessages(app);

    // The «Файл» menu with the files used recently.
    ui.menu(QStringLiteral("mnuFile"))->popup(form.mapToGlobal(QPoint(0, form.menuBar()->height())));
    ok &= save(ui.menu(QStringLiteral("mnuFile")), out.filePath(QStringLiteral("file-menu.png")));
    ui.menu(QStringLiteral("mnuFile"))->hide();

    ok &= renderInChild(out, {QStringLiteral("--question-only"), QStringLiteral("question-scale2.png")},
                        {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    ok &= renderInChild(out,
                        {QStringLiteral("--question-only"), QStringLiteral("question-compact-scale2.png"),
                         QStringLiteral("--compact")},
                        {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    ok &= renderInChild(out, {QStringLiteral("--guidance"), QStringLiteral("")}, {});
    ok &= renderInChild(out, {QStringLiteral("--guidance"), QStringLiteral("-scale2")},
                        {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    ok &= renderInChild(out, {QStringLiteral("--caseload"), QStringLiteral("")}, {});
    ok &= renderInChild(out, {QStringLiteral("--caseload"), QStringLiteral("-scale2")},
                        {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}});
    ok &= renderInChild(out, {QStringLiteral("--file-dialog")},
                        {{QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8")},
                         {QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8")}});
    return ok ? 0 : 1;
}
