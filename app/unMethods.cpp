#include "unMethods.h"

#include "commentautosave.h"
#include "errormessage.h"
#include "exportformat.h"
#include "fieldvalues.h"
#include "filename.h"
#include "outputfile.h"
#include "ratingguidance.h"
#include "ratingnames.h"
#include "revisionupdate.h"
#include "storeerror.h"
#include "textbox.h"
#include "unMain.h"
#include "viewgeometry.h"
#include "writablefolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

const QStringList RatingItems = RatingNames::all();

const QStringList CategoryNames = {QStringLiteral("Телодвижения"),
                                   QStringLiteral("Ранние звуки"),
                                   QStringLiteral("Выражения лица"),
                                   QStringLiteral("Визуальные"),
                                   QStringLiteral("Простые жесты"),
                                   QStringLiteral("Стандартные жесты и голосовые звуки"),
                                   QStringLiteral("Конкретные символы"),
                                   QStringLiteral("Абстрактные символы"),
                                   QStringLiteral("Язык")};

// A comment box is named by its field as the report prints it: "A1 Выражение дискомфорта".
QString commentName(int fieldNum)
{
    const ReportCellText text = cellText(fieldNum);
    if (text.code.isEmpty())
        return QStringLiteral("Поле %1").arg(fieldNum);
    return text.code + QLatin1Char(' ') + text.caption;
}

QString categoryName(int category)
{
    if (category >= 1 && category <= CategoryNames.size())
        return CategoryNames.at(category - 1);
    // Rows from a foreign questionnaire still show and can be rated.
    return QStringLiteral("Категория %1").arg(category);
}

QList<QLineEdit*> nameEditors(const TfrmMain& form)
{
    return {form.edResSurname, form.edResName, form.edResPatronymic, form.edAsSurname, form.edAsName};
}

void clearProfile(TfrmMain& form)
{
    for (QLineEdit* edit : nameEditors(form))
        edit->clear();
    form.dtResearch->setDate(QDate::currentDate());
    form.dtAsBirthday->setDate(QDate::currentDate());
}

ProfileRecord profileOnScreen(const TfrmMain& form)
{
    ProfileRecord profile;
    profile.assessorSurname = form.edResSurname->text();
    profile.assessorName = form.edResName->text();
    profile.assessorPatronymic = form.edResPatronymic->text();
    profile.assessmentDate = form.dtResearch->date();
    profile.childSurname = form.edAsSurname->text();
    profile.childName = form.edAsName->text();
    profile.birthDate = form.dtAsBirthday->date();
    return profile;
}

// Switches to the profile screen for a file that has passed its checks: the view of the
// previous file is settled into that file before the new one is connected. A view whose
// comments cannot be stored stops the switch, and stays.
void switchToProfile(TfrmMain& form, const QString& path, int mode)
{
    if (!form.FieldHolders.isEmpty())
        StoreAndReleaseView(form);
    form.HideScreen(form.pnlMatrixChoice);
    form.pnlProfileTag = mode;
    form.UserDBPath = path;
    OpenUserDB(form, mode);
    form.ShowScreen(form.pnlProfile);
    form.FormShow();
    form.CenterOnDesktop();
    // Only a file that opened counts as used.
    form.places.rememberFile(path);
    form.ShowRecentFiles();
}

// Where a file dialog opens: the folder a file was last chosen in; the first time, the
// executable's folder (a portable copy keeps its files beside it), or the documents folder
// when that one takes no files (an installed program).
QString dialogFolder(const TfrmMain& form)
{
    const QString last = form.places.lastFolder();
    if (!last.isEmpty())
        return last;
    const QString executable = form.platform.executableDir();
    const QString documents = form.platform.documentsDir();
    if (isWritableFolder(executable) || documents.isEmpty() || !QFileInfo(documents).isDir())
        return executable;
    return documents;
}

Platform::FileDialogSettings dialogSettings(const TfrmMain& form, const QString& title, const QString& ext)
{
    return {MatrixFilter, title, dialogFolder(form), ext, QString()};
}

// The types «Экспорт…» offers, in this order.
const QString ExportFilter = QStringLiteral("Таблица CSV (*.csv)|*.csv|JSON (*.json)|*.json");
enum ExportType { CsvType = 0, JsonType = 1 };

// "Фамилия Имя.csv" of the child as stored, fit for a file name; the assessment file's own name
// when the file holds no names yet.
QString exportFileName(const AssessmentRecord& record)
{
    return Files::proposedName(record.profile.childSurname + QLatin1Char(' ') + record.profile.childName,
                               QStringLiteral(".csv"), QFileInfo(record.file).completeBaseName());
}

} // namespace

// ---- file commands and profile -----------------------------------------------------

void CreateMatrix(TfrmMain& form)
{
    const auto path = form.platform.askSaveFileName(
        &form, dialogSettings(form, QStringLiteral("Талвенор: Создать новую"), QStringLiteral("tlv")));
    if (!path)
        return;
    // The comments typed for the file in use go into it before anything else happens.
    StoreChangedComments(form, QStringLiteral("Новая матрица не создана. "));
    form.places.rememberFolderOf(*path);
    form.session.createFromTemplate(*path);
    switchToProfile(form, *path, 0);
}

void OpenMatrix(TfrmMain& form)
{
    const auto path = form.platform.askOpenFileName(
        &form, dialogSettings(form, QStringLiteral("Талвенор: Открыть существующую"), QStringLiteral("usr")));
    if (!path) {
        form.ShowError(QStringLiteral("Не удалось открыть матрицу!"));
        return;
    }
    form.places.rememberFolderOf(*path);
    form.OpenMatrixFile(*path);
}

namespace {

// Asks to bring a file of an earlier questionnaire revision up to date and does so on yes; gives
// what the assessor must be told (the update done, the file read-only, a newer or unknown
// questionnaire), empty when nothing.
QString settleQuestionnaireRevision(TfrmMain& form, const QString& path)
{
    const RevisionCheck check = checkRevision(form.session.contentPath(), path);
    if (check.isNewer())
        return check.newerRefusal();
    if (check.isUnknown())
        return check.unknownWarning();
    if (!check.isOlder())
        return {};
    if (!form.AskToProceed(check.updateQuestion(), QStringLiteral("Внимание"), QStringLiteral("Обновить")))
        return check.readOnlyNotice();
    return updateToCurrentRevision(form.session.contentPath(), path).notice();
}

} // namespace

bool OpenExistingMatrix(TfrmMain& form, const QString& path)
{
    StoreChangedComments(form, QStringLiteral("Другой файл не открыт. "));
    // A questionnaire that cannot serve would read and write ratings by the wrong skills.
    if (const QString problem = form.session.questionnaireProblem(); !problem.isEmpty()) {
        form.ShowError(problem);
        return false;
    }
    // Two windows writing one file would overwrite each other's work.
    if (const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::otherOwnerOf(path)) {
        const QString question =
            QStringLiteral("Файл «%1» уже открыт в другом окне программы: его открыл пользователь %2 %3. "
                           "Если открыть файл и здесь, оценки и комментарии двух окон будут записываться "
                           "поверх друг друга. Открыть файл всё равно?")
                .arg(QDir::toNativeSeparators(path), owner->describe(),
                     QLocale(QLocale::Russian)
                         .toString(owner->since.toLocalTime(), QStringLiteral("dd.MM.yyyy в HH:mm")));
        if (!form.AskToProceed(question, QStringLiteral("Внимание"), QStringLiteral("Открыть")))
            return false;
    }
    // A file that is not an assessment file is refused before anything switches.
    QString recoveryNotice;
    const QString problem =
        form.session.problemWith(path, AssessmentSession::Access::ReadWrite, &recoveryNotice);
    if (!problem.isEmpty()) {
        form.ShowError(problem + QStringLiteral(" Выберите другой файл."));
        return false;
    }
    // A file made with another questionnaire revision is brought up to date first, when the
    // assessor agrees; otherwise the session opens it read-only.
    const QString revisionNotice = settleQuestionnaireRevision(form, path);
    switchToProfile(form, path, 1);
    if (!recoveryNotice.isEmpty())
        form.ShowMessage(recoveryNotice, QStringLiteral("Внимание"), Platform::Icon::Warning);
    if (!revisionNotice.isEmpty())
        form.ShowMessage(revisionNotice, QStringLiteral("Внимание"), Platform::Icon::Warning);
    if (const QString finding = form.session.ratingRowsFinding(); !finding.isEmpty())
        form.ShowMessage(finding + QStringLiteral(" Оценки навыков без строки видны, но не сохраняются, а "
                                                  "лишние строки не входят ни в отчет, ни в экспорт; "
                                                  "создайте новую матрицу для этой версии опросника."),
                         QStringLiteral("Внимание"), Platform::Icon::Warning);
    return true;
}

void OpenRecentMatrix(TfrmMain& form, const QString& path)
{
    if (!QFileInfo(QDir::fromNativeSeparators(path)).isFile()) {
        form.places.forgetFile(path);
        form.ShowRecentFiles();
        form.ShowMessage(
            QStringLiteral("Файл \"%1\" не найден: он удален, переименован или перенесен на другой "
                           "диск. Он убран из списка последних файлов; если файл перенесен, "
                           "откройте его командой \"Открыть\".")
                .arg(QDir::toNativeSeparators(path)),
            QStringLiteral("Внимание"), Platform::Icon::Warning);
        return;
    }
    form.places.rememberFolderOf(path);
    OpenExistingMatrix(form, path);
}

void OpenUserDB(TfrmMain& form, int mode)
{
    form.session.openFile(form.UserDBPath,
                          mode == 0 ? AssessmentSession::Origin::Created : AssessmentSession::Origin::Opened);
    const std::optional<ProfileRecord> profile = mode == 0 ? std::nullopt : form.session.readProfile();
    if (!profile) {
        clearProfile(form);
        return;
    }
    form.edResSurname->setText(profile->assessorSurname);
    form.edResName->setText(profile->assessorName);
    form.edResPatronymic->setText(profile->assessorPatronymic);
    form.dtResearch->setDate(profile->assessmentDate);
    form.edAsSurname->setText(profile->childSurname);
    form.edAsName->setText(profile->childName);
    form.dtAsBirthday->setDate(profile->birthDate);
}

bool ProfileComplete(const TfrmMain& form)
{
    return AssessmentSession::profileComplete(profileOnScreen(form));
}

void SaveProfileAndStart(TfrmMain& form)
{
    if (!ProfileComplete(form)) {
        form.ShowMessage(QStringLiteral("Все поля обязательны для заполнения!"), QStringLiteral("Внимание"),
                         Platform::Icon::Warning);
        return;
    }
    form.session.saveProfile(profileOnScreen(form));

    form.HideScreen(form.pnlProfile);
    form.ShowScreen(form.pnlMain);
    form.FormShow();
    form.CenterOnDesktop();
    ClearSkillsAway(form);
}

void ExportAssessment(TfrmMain& form)
{
    if (!form.session.isFileOpen()) {
        form.ShowMessage(QStringLiteral("Файл оценки не открыт, экспортировать нечего. Создайте новую "
                                        "матрицу или откройте существующую (меню «Файл»)."),
                         QStringLiteral("Внимание"), Platform::Icon::Warning);
        return;
    }
    // What the assessor typed last belongs to the assessment: it goes into the file first.
    StoreChangedComments(form, QStringLiteral("Экспорт не выполнен. "));
    const AssessmentRecord record = form.session.record();

    const QFileInfo assessment(form.session.filePath());
    Platform::FileDialogSettings settings{ExportFilter, QStringLiteral("Талвенор: Экспорт"),
                                          assessment.absolutePath(), QStringLiteral("csv"),
                                          exportFileName(record)};
    const std::optional<Platform::SaveChoice> choice = form.platform.askSaveFileAndType(&form, settings);
    if (!choice)
        return;
    // The name typed decides over the type box: «Иванов.json» gets JSON whatever is shown.
    const ExportTarget target =
        exportTargetOf(choice->path, choice->typeIndex == JsonType ? ExportFormat::Json : ExportFormat::Csv);
    // The dialog asked about the name it returned, not about one with an extension added.
    if (target.path != choice->path && QFileInfo::exists(target.path) &&
        !form.AskToProceed(QStringLiteral("Файл «%1» уже существует. Заменить его?")
                               .arg(QDir::toNativeSeparators(target.path)),
                           QStringLiteral("Внимание"), QStringLiteral("Заменить")))
        return;
    // Written over, the assessment would be lost: its data would become the export's.
    QString problem;
    if (!Files::replace(target.path, exportBytes(target.format, {record}), &problem,
                        {assessment.filePath(), form.session.contentPath(), form.session.templatePath()})) {
        form.ShowError(problem);
        return;
    }
    form.ShowMessage(
        QStringLiteral("Оценка сохранена в файл «%1».").arg(QDir::toNativeSeparators(target.path)),
        QStringLiteral("Экспорт"), Platform::Icon::Information);
}

// ---- rating view -------------------------------------------------------------------

int SelectedRating(const QComboBox* selector)
{
    return selector->currentIndex();
}

void FitScrollContent(TfrmMain& form, bool wholeView)
{
    int bottom = 0;
    int right = 0;
    for (const TFieldHolder& holder : form.FieldHolders) {
        if (!holder.Panel)
            continue;
        bottom = std::max(bottom, holder.Panel->geometry().bottom() + 1 + ViewGeometry::Margin);
        // Without a margin on the right: the panels' width leaves room for the scroll bar.
        right = std::max(right, holder.Panel->geometry().right() + 1);
    }
    const int width = std::max(right, form.scrBox->viewport()->width());
    form.scrContent->resize(width, wholeView ? bottom : form.scrContent->height());
}

namespace {

QComboBox* makeSelector(TfrmMain& form, QWidget* panel, const ViewSkill& skill, QRect geometry)
{
    // Not editable: a key chooses an item by its first letter, as a list does, and text that is
    // no item can never be typed, so it can never change a stored rating.
    auto* selector = new QComboBox(panel);
    selector->setEditable(false);
    selector->setGeometry(geometry);
    selector->addItems(RatingItems);
    selector->setToolTip(RatingGuidance::plainText());
    selector->setCurrentIndex(0);
    // A screen reader names the selector by what it rates (the skill's label is also its
    // buddy, for readers that go by labels).
    selector->setAccessibleName(skill.text);
    selector->installEventFilter(&form);
    if (!skill.rating)
        return selector; // no rating row: shown, but changing it stores nothing
    selector->setProperty("Tag", skill.rowId);
    selector->setCurrentIndex(*skill.rating >= 0 && *skill.rating <= 2 ? *skill.rating : -1);
    // Attached only now, so that showing the stored rating never writes one.
    QObject::connect(selector, &QComboBox::currentIndexChanged, &form,
                     [&form, selector] { form.ComboBoxChange(selector); });
    return selector;
}

void buildPanel(TfrmMain& form, const ViewField& field, int top, TFieldHolder& holder)
{
    const int width = ViewGeometry::panelWidth(form.scrBox->width());
    auto* panel = new QFrame(form.scrContent);
    panel->setObjectName(QStringLiteral("pnlField%1").arg(field.num));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    panel->setGeometry(ViewGeometry::Margin, top, width, ViewGeometry::rowTop(0));
    panel->show();
    holder.Panel = panel;

    int row = 0;
    for (const ViewBlock& viewBlock : field.blocks) {
        TSkill block;
        block.intCat = viewBlock.category;
        const int headingTop = ViewGeometry::rowTop(row++);
        block.imgCat = new QLabel(panel);
        block.imgCat->setGeometry(ViewGeometry::Margin, headingTop, ViewGeometry::IconSize,
                                  ViewGeometry::IconSize);
        if (block.intCat >= 1 && block.intCat <= 9)
            block.imgCat->setPixmap(QPixmap(QStringLiteral(":/SKILLCAT%1").arg(block.intCat - 1)));
        block.lblCat = new QLabel(categoryName(block.intCat), panel);
        block.lblCat->setGeometry(ViewGeometry::categoryNameLeft(), headingTop,
                                  ViewGeometry::categoryNameWidth(width), ViewGeometry::RowHeight);
        block.lblCat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (const ViewSkill& skill : viewBlock.skills) {
            const int rowTop = ViewGeometry::rowTop(row++);
            block.RowIDs.append(skill.rowId);
            block.txtSkills.append(skill.text);
            auto* label = new QLabel(skill.text, panel);
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(ViewGeometry::Margin, rowTop, ViewGeometry::skillLabelWidth(width),
                               ViewGeometry::RowHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            block.lblSkills.append(label);
            block.cbxSkills.append(
                makeSelector(form, panel, skill,
                             {ViewGeometry::selectorLeft(width), rowTop, ViewGeometry::selectorWidth(width),
                              ViewGeometry::RowHeight}));
            // Some screen readers take a selector's name from the label that labels it.
            label->setBuddy(block.cbxSkills.last());
        }
        holder.Skills.append(block);
    }

    const ViewGeometry::PanelLayout layout = ViewGeometry::layoutRows(field.rows());
    holder.memComment = new QPlainTextEdit(panel);
    holder.memComment->setGeometry(ViewGeometry::Margin, layout.commentTop, ViewGeometry::commentWidth(width),
                                   ViewGeometry::CommentHeight);
    holder.memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    holder.memComment->installEventFilter(&form);
    // Broken anywhere when it holds a run without spaces too long for a line: laid out by word,
    // such a run would freeze the window (seconds for a megabyte) each time it is shown.
    holder.memComment->setWordWrapMode(TextBox::wrapModeFor(field.comment));
    QObject::connect(holder.memComment, &QPlainTextEdit::textChanged, holder.memComment,
                     [box = holder.memComment] {
                         const QTextOption::WrapMode mode = TextBox::wrapModeFor(box->toPlainText());
                         if (box->wordWrapMode() != mode)
                             box->setWordWrapMode(mode);
                     });
    holder.memComment->setPlainText(field.comment);
    holder.memComment->setAccessibleName(commentName(field.num));
    holder.shownComment = holder.memComment->toPlainText();
    // Watched only now, so that showing the stored comment is no typing.
    form.commentAutosave->watch(holder.memComment);
    panel->resize(width, layout.height);
    // Only the panel's own controls: shown recursively, the selectors' drop-down lists
    // (windows of their own) would open as popups and swallow the next click and wheel turn.
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

// Frees every panel of the view; only ever once every comment on it is stored.
void releaseView(TfrmMain& form)
{
    form.commentAutosave->cancel();
    for (TFieldHolder& holder : form.FieldHolders)
        delete holder.Panel.data();
    form.FieldHolders.clear();
    form.scrContent->resize(form.scrBox->viewport()->width(), 0);
}

bool hasBox(const TFieldHolder& holder)
{
    return holder.Panel && holder.memComment;
}

// Another panel of the same field (a question may list a field twice) that holds no typing of
// its own shows what was just stored, so that it can never write an older text later.
void showStoredInOtherPanels(TfrmMain& form, const TFieldHolder& stored)
{
    for (TFieldHolder& other : form.FieldHolders) {
        if (&other == &stored || other.Num != stored.Num || !hasBox(other) || CommentChanged(other))
            continue;
        const QSignalBlocker quiet(other.memComment);
        other.memComment->setPlainText(stored.shownComment);
        other.shownComment = stored.shownComment;
    }
}

} // namespace

void ShowSkills(TfrmMain& form)
{
    // A view still on screen is settled first, so that no panel is left orphaned.
    if (!form.FieldHolders.isEmpty())
        StoreAndReleaseView(form);

    form.session.answerYes();
    form.ShowButtons();
    form.scrBox->verticalScrollBar()->setValue(0);

    const QVector<ViewField> fields = form.session.ratingView();
    if (fields.isEmpty())
        form.ShowMessage(QStringLiteral("cntTable <= 0"), QStringLiteral("Ошибка"), Platform::Icon::Error);

    int top = ViewGeometry::Margin;
    form.FieldHolders.reserve(fields.size());
    for (const ViewField& field : fields) {
        // Registered before its controls exist, so a failed build is still torn down.
        TFieldHolder holder;
        holder.Num = field.num;
        form.FieldHolders.append(holder);
        try {
            buildPanel(form, field, top, form.FieldHolders.last());
        } catch (...) {
            FitScrollContent(form);
            throw;
        }
        top += form.FieldHolders.last().Panel->height() + ViewGeometry::Margin;
    }
    FitScrollContent(form);
    form.scrBox->setFocus();
}

bool CommentChanged(const TFieldHolder& holder)
{
    return hasBox(holder) && holder.memComment->toPlainText() != holder.shownComment;
}

void StoreChangedComments(TfrmMain& form, const QString& whatStops)
{
    for (int i = 0; i < form.FieldHolders.size(); ++i) {
        TFieldHolder& holder = form.FieldHolders[i];
        if (!CommentChanged(holder))
            continue;
        const QString text = holder.memComment->toPlainText();
        try {
            form.session.setFieldComment(holder.Num, text);
        } catch (const std::exception& error) {
            throw StoreError(
                QStringLiteral("Комментарий к полю %1 не сохранён. %2Текст комментария остался на "
                               "экране: когда причина будет устранена, повторите, и он будет "
                               "сохранён. %3")
                    .arg(QString::number(holder.Num), whatStops, ErrorMessage::of(error)));
        }
        holder.shownComment = text;
        showStoredInOtherPanels(form, holder);
    }
}

void StoreAndReleaseView(TfrmMain& form)
{
    // Nothing is freed before every typed comment is stored: a failure leaves the view as it is.
    StoreChangedComments(form);
    QVector<LeftPanel> panels;
    for (TFieldHolder& holder : form.FieldHolders) {
        LeftPanel panel;
        panel.num = holder.Num;
        for (const TSkill& block : holder.Skills) {
            for (const QComboBox* selector : block.cbxSkills)
                panel.shownRatings.append(SelectedRating(selector));
        }
        holder.MaxNum = FieldValues::valueOf(panel.shownRatings);
        holder.FieldVal = holder.MaxNum;
        panels.append(panel);
    }
    // The comments are stored already: the teardown only traces the panels it leaves.
    form.session.leaveView(panels);
    releaseView(form);
}

void ClearSkillsAway(TfrmMain& form)
{
    StoreAndReleaseView(form);
    CheckYesState(form);
}

void CheckYesState(TfrmMain& form)
{
    const bool answered = form.session.checkYesState();
    form.ShowButtons();
    if (answered)
        ShowSkills(form);
}

// ---- report ------------------------------------------------------------------------

void InitArrFields(TfrmMain& form)
{
    form.LevelCells = levelOrderCells();
    form.AppendLog(QStringLiteral("InitArrFields..."));
}

void ArrangeReportFields(TfrmMain& form)
{
    form.ReportFields = arrangeInFieldOrder(form.LevelCells);
    form.session.reconnect();
}

QString ReportFolder(TfrmMain& form)
{
    const QString executable = form.platform.executableDir();
    if (isWritableFolder(executable))
        return executable;
    const QString documents = form.platform.documentsDir();
    const QString folder = QDir(QDir::fromNativeSeparators(documents)).filePath(QStringLiteral("Talvenor"));
    if (documents.isEmpty() || !QDir().mkpath(folder))
        throw StoreError(
            QStringLiteral("Отчет не сохранен: в папку программы \"%1\" нельзя записывать, а папку "
                           "\"%2\" в документах не удалось создать. Проверьте права на папку "
                           "документов или запустите программу из папки, доступной для записи.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(executable)),
                     documents.isEmpty() ? QStringLiteral("Talvenor") : QDir::toNativeSeparators(folder)));
    return QDir::toNativeSeparators(folder + QLatin1Char('/'));
}

void ResortInternalOutput(TfrmMain& form)
{
    const ReportResult report = form.session.writeReport(ReportFolder(form) + QStringLiteral("Report.png"));
    form.ReportFields = report.fields;

    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    form.ShowMessage(QStringLiteral("Отчет успешно сохранен в файл \"%1\",").arg(report.imagePath),
                     QStringLiteral("Внимание"), Platform::Icon::Warning);
    form.ShowMessage(QStringLiteral("Подсчитано баллов: ") + QString::number(report.points),
                     QStringLiteral("Уведомление"), Platform::Icon::Information);
}
