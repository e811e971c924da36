/*
 * Builds the whole menu bar once, in the constructor, and afterwards only changes the state of the
 * items made there. A chosen item goes out as a signal of MainMenu, so nothing here opens, saves
 * or rates. The constructor ends by setting the starting state of the rating commands and the
 * recent files; later the owner calls the Show and Enable methods whenever that state changes. The
 * list of recent files is not kept here: ShowRecentFiles() reads it anew from the remembered
 * places at each call.
 */
#include "mainmenu.h"

#include "rememberedplaces.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace {

// The menu owns the action, so nobody deletes it. The name is read as Latin-1 and must stay ASCII;
// the text may hold any letters, with & before the one that serves as its key.
QAction* makeAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Items stand on screen in the order they are added, so moving a statement moves its item. places
// is kept by reference and has to outlive this object.
MainMenu::MainMenu(QMenuBar* bar, const RememberedPlaces& places, QObject* parent)
    : QObject(parent), m_places(places)
{
    bar->setObjectName(QStringLiteral("mnuMain"));
    // The letters after & differ from one another on the bar and within this menu; a new item
    // needs a free one, or the key would only move between the two items. The digits belong to the
    // recent files.
    mnuFile = bar->addMenu(QStringLiteral("&Файл"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuFileCreate = makeAction(mnuFile, "mnuFileCreate", QStringLiteral("&Создать"));
    QAction* mnuFileOpen = makeAction(mnuFile, "mnuFileOpen", QStringLiteral("&Открыть"));
    mnuFileRecentSeparator = mnuFile->addSeparator();
    mnuFileRecentSeparator->setObjectName(QStringLiteral("mnuFileRecentSeparator"));
    // A fixed row of slots, made empty and counted from 1 in their names. ShowRecentFiles()
    // refills them in place, so their position above «Сохранить» and their connections stay.
    for (int i = 0; i < RememberedPlaces::RecentFileCount; ++i) {
        QAction* recent = mnuFile->addAction(QString());
        recent->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, recent] {
            // The path is read when the item is chosen, not when it is connected: one connection
            // serves whatever file the slot holds by then. An unused slot holds an empty path and
            // asks for nothing.
            const QString path = recent->data().toString();
            if (!path.isEmpty())
                emit recentFileRequested(path);
        });
        mnuFileRecent.append(recent);
    }
    // A QMenu shows no tool tips unless told to, and the tool tip is where a shortened path can be
    // read in full.
    mnuFile->setToolTipsVisible(true);
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("Со&хранить"));
    mnuFile->addSeparator();
    // A child over the years: the next assessment begun from the open one, its history, and
    // the assessments a folder holds.
    mnuFileNewOfChild =
        makeAction(mnuFile, "mnuFileNewOfChild", QStringLiteral("&Новая оценка этого ребёнка…"));
    mnuFileNewOfChild->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(mnuFileNewOfChild, &QAction::triggered, this, &MainMenu::newAssessmentOfChildRequested);
    mnuFileHistory = makeAction(mnuFile, "mnuFileHistory", QStringLiteral("&История ребёнка…"));
    connect(mnuFileHistory, &QAction::triggered, this, &MainMenu::historyOfChildRequested);
    // An item that no method changes later needs no member; it is connected where it is made.
    connect(makeAction(mnuFile, "mnuFileCaseload", QStringLiteral("О&ценки в папке…")), &QAction::triggered,
            this, &MainMenu::caseloadRequested);
    mnuFile->addSeparator();
    mnuFileSaveReport = makeAction(mnuFile, "mnuFileSaveReport", QStringLiteral("Сохранить о&тчет…"));
    mnuFilePrintReport = makeAction(mnuFile, "mnuFilePrintReport", QStringLiteral("&Печать отчета…"));
    mnuFileCompare = makeAction(mnuFile, "mnuFileCompare", QStringLiteral("Ср&авнить с другой оценкой…"));
    connect(makeAction(mnuFile, "mnuFileAssessorPost", QStringLiteral("Организация и &должность…")),
            &QAction::triggered, this, &MainMenu::assessorPostRequested);
    mnuFileExport = makeAction(mnuFile, "mnuFileExport", QStringLiteral("&Экспорт…"));
    mnuFile->addSeparator();
    QAction* mnuFileExit = makeAction(mnuFile, "mnuFileExit", QStringLiteral("В&ыход"));

    QMenu* mnuEdit = bar->addMenu(QStringLiteral("П&равка"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditUndo = makeAction(mnuEdit, "mnuEditUndo", QStringLiteral("&Отменить оценку"));
    mnuEditRedo = makeAction(mnuEdit, "mnuEditRedo", QStringLiteral("По&вторить оценку"));
    mnuEdit->addSeparator();
    mnuEditRateRest =
        makeAction(mnuEdit, "mnuEditRateRest", QStringLiteral("Остальным навыкам поля — «Не &используется»"));
    mnuEdit->addSeparator();
    mnuEditFind = makeAction(mnuEdit, "mnuEditFind", QStringLiteral("&Найти навык…"));
    mnuEditFindNext = makeAction(mnuEdit, "mnuEditFindNext", QStringLiteral("Найти &далее"));
    connect(mnuEditUndo, &QAction::triggered, this, &MainMenu::undoRequested);
    connect(mnuEditRedo, &QAction::triggered, this, &MainMenu::redoRequested);
    connect(mnuEditRateRest, &QAction::triggered, this, &MainMenu::rateRestRequested);
    connect(mnuEditFind, &QAction::triggered, this, &MainMenu::findRequested);
    connect(mnuEditFindNext, &QAction::triggered, this, &MainMenu::findNextRequested);

    // An action on the bar itself, without a menu under it: a click gives its signal at once.
    mnuReport = bar->addAction(QStringLiteral("О&тчет"));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));

    QMenu* mnuView = bar->addMenu(QStringLiteral("&Вид"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewCompact = makeAction(mnuView, "mnuViewCompact", QStringLiteral("&Компактный список"));
    mnuViewCompact->setCheckable(true);
    // toggled comes from setChecked() as well as from a click, which is why ShowCompactView() has
    // to silence it.
    connect(mnuViewCompact, &QAction::toggled, this, &MainMenu::compactViewToggled);

    QMenu* mnuHelp = bar->addMenu(QStringLiteral("По&мощь"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* mnuHelpContents = makeAction(mnuHelp, "mnuHelpContents", QStringLiteral("&Справка"));
    mnuHelpContents->setVisible(false);
    mnuHelpContents->setEnabled(false);
    QAction* mnuHelpRating = makeAction(mnuHelp, "mnuHelpRating", QStringLiteral("&Как оценивать"));
    connect(mnuHelpRating, &QAction::triggered, this, &MainMenu::ratingGuidanceRequested);
    QAction* mnuHelpGetPPI = makeAction(mnuHelp, "mnuHelpGetPPI", QStringLiteral("&Узнать PPI"));
    QAction* mnuHelpAbout = makeAction(mnuHelp, "mnuHelpAbout", QStringLiteral("&О программе"));

    // Each item gives its own signal; the window decides what it does.
    connect(mnuFileCreate, &QAction::triggered, this, &MainMenu::createRequested);
    connect(mnuFileOpen, &QAction::triggered, this, &MainMenu::openRequested);
    connect(mnuFileSave, &QAction::triggered, this, &MainMenu::saveRequested);
    connect(mnuFileExport, &QAction::triggered, this, &MainMenu::exportRequested);
    connect(mnuFileSaveReport, &QAction::triggered, this, &MainMenu::saveReportRequested);
    connect(mnuFilePrintReport, &QAction::triggered, this, &MainMenu::printReportRequested);
    connect(mnuFileCompare, &QAction::triggered, this, &MainMenu::compareRequested);
    connect(mnuFileExit, &QAction::triggered, this, &MainMenu::exitRequested);
    connect(mnuReport, &QAction::triggered, this, &MainMenu::reportRequested);
    connect(mnuHelpGetPPI, &QAction::triggered, this, &MainMenu::ppiRequested);
    connect(mnuHelpAbout, &QAction::triggered, this, &MainMenu::aboutRequested);

    // The commands of an hour at the keyboard have keys of their own; the same on every system.
    mnuFileCreate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // A disabled action does not answer its keys either, so the Enable methods switch off the
    // shortcuts along with the items.
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFilePrintReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFileExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuHelpRating->setShortcut(QKeySequence(Qt::Key_F1));
    mnuViewCompact->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Undo and redo of ratings: a comment box that has the focus takes these keys for its text.
    mnuEditUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The first sequence is the one the menu displays; the second works without being shown.
    mnuEditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Beside the digit 1 that rates one skill «Не используется».
    mnuEditRateRest->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    mnuEditFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuEditFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    // Both calls use the items made above, so they come last. EnableFileCommands() is not among
    // them: the items it governs start enabled, as a new QAction is, until its first call.
    EnableRatingCommands(false, false, false);
    ShowRecentFiles();
}

// Slot i takes file i, in the order the remembered places give. With two files the first two slots
// are shown and the rest hidden; files beyond the last slot are left out.
void MainMenu::ShowRecentFiles()
{
    const QStringList files = m_places.recentFiles();
    // Measured in the menu's own font, as the limit of 480 below is a width in pixels, not a
    // number of letters.
    const QFontMetrics metrics(mnuFile->font());
    for (int i = 0; i < mnuFileRecent.size(); ++i) {
        QAction* action = mnuFileRecent.at(i);
        const bool used = i < files.size();
        action->setVisible(used);
        // Emptied as well as hidden, so that a slot no longer used does not keep the path of an
        // earlier file.
        action->setData(used ? files.at(i) : QString());
        if (!used)
            continue;
        // The number is the item's key; a long path keeps its start and its file name.
        QString shown = metrics.elidedText(files.at(i), Qt::ElideMiddle, 480);
        // A single & would be taken for a key mark: "R&D" has to become "R&&D" to be read as
        // "R&D". Doubled after the shortening, which thus measures the text as it is seen and
        // cannot cut a pair in two.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // For the first slot "&%1 %2" becomes "&1 %2" and then "&1 " with the path. The path goes
        // in last, so a "%1" inside a file name is left as it is.
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setToolTip(files.at(i));
        action->setStatusTip(files.at(i));
    }
    // Without recent files «Сохранить» follows «Открыть» directly, with no line between them.
    mnuFileRecentSeparator->setVisible(!files.isEmpty());
}

void MainMenu::ShowCompactView(bool compact)
{
    // Setting the check mark would otherwise emit compactViewToggled, as if the user had asked for
    // the change. The blocker ends with the method.
    const QSignalBlocker quiet(mnuViewCompact);
    mnuViewCompact->setChecked(compact);
}

// Without the question screen all five commands are off, whatever the other two arguments say.
// With (true, true, false) undo, the rest of the field and both find commands are on, and redo is
// off.
void MainMenu::EnableRatingCommands(bool questionScreen, bool canUndo, bool canRedo)
{
    mnuEditUndo->setEnabled(questionScreen && canUndo);
    mnuEditRedo->setEnabled(questionScreen && canRedo);
    for (QAction* command : {mnuEditRateRest, mnuEditFind, mnuEditFindNext})
        command->setEnabled(questionScreen);
}

// Creating, opening, the recent files, the folder's assessments, the organisation and post, and
// leaving are not touched: they stay available without an open file.
void MainMenu::EnableFileCommands(bool fileOpen)
{
    for (QAction* command :
         {mnuFileExport, mnuFileSaveReport, mnuFilePrintReport, mnuFileCompare, mnuReport, mnuFileSave})
        command->setEnabled(fileOpen);
    mnuFileNewOfChild->setEnabled(fileOpen);
    mnuFileHistory->setEnabled(fileOpen);
}
