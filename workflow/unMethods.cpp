/*
 * Carries an assessment file from choice to report, with the shared state kept in TfrmMain.
 * Creating or opening a file connects userDb and fills the profile screen; saving the profile
 * leads to the main screen, where a question answered yes gets panels built from mainDb's skills.
 * Comments stay in their boxes until StoreViewComments or StoreAndReleaseView writes them, so a
 * view has to be settled before its panels go or another file is connected. The report runs
 * InitArrFields, ArrangeReportFields and ResortInternalOutput in that order, each using what the
 * one before left in the form.
 */
#include "unMethods.h"

#include "assessmentfilecheck.h"
#include "privatefile.h"
#include "profiledates.h"
#include "reportfields.h"
#include "reportimage.h"
#include "skillgrouping.h"
#include "storeerror.h"
#include "unMain.h"
#include "viewgeometry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

// The position of an item is the rating itself: makeSelector selects by the stored number and
// SelectedRating returns the index. Reordering the list would change the meaning of ratings
// already in files.
const QStringList RatingItems = {QStringLiteral("Не используется"),
                                 QStringLiteral("На стадии становления"), QStringLiteral("Усвоено")};

const QStringList CategoryNames = {QStringLiteral("Телодвижения"),
                                   QStringLiteral("Ранние звуки"),
                                   QStringLiteral("Выражения лица"),
                                   QStringLiteral("Визуальные"),
                                   QStringLiteral("Простые жесты"),
                                   QStringLiteral("Стандартные жесты и голосовые звуки"),
                                   QStringLiteral("Конкретные символы"),
                                   QStringLiteral("Абстрактные символы"),
                                   QStringLiteral("Язык")};

// Categories count from 1 and the list from 0, so category 9 takes the last name, while 0 or 10
// gets the numbered fallback.
QString categoryName(int category)
{
    if (category >= 1 && category <= CategoryNames.size())
        return CategoryNames.at(category - 1);
    // Rows from a foreign questionnaire still show and can be rated.
    return QStringLiteral("Категория %1").arg(category);
}

// A date editor has no empty state, so both dates fall back to today where the text fields become
// blank.
void clearProfile(TfrmMain& form)
{
    form.edResSurname->clear();
    form.edResName->clear();
    form.edResPatronymic->clear();
    form.dtResearch->setDate(QDate::currentDate());
    form.edAsSurname->clear();
    form.edAsName->clear();
    form.dtAsBirthday->setDate(QDate::currentDate());
}

// Throws instead of falling back to some other date: a substitute would look like the stored one
// and be written over it by the next SaveProfileAndStart.
QDate storedDate(const TfrmMain& form, const QString& column, const QString& text)
{
    const QDate date = ProfileDates::parse(text, form.platform.shortDateFormat());
    if (!date.isValid())
        throw StoreError(QStringLiteral("Дату в поле %1 нельзя прочитать: «%2».").arg(column, text));
    return date;
}

// Switches to the profile screen for a file that has passed its checks: the view of
// the previous file is settled into that file before the new one is connected.
void switchToProfile(TfrmMain& form, const QString& path, int mode)
{
    if (!form.FieldHolders.isEmpty())
        form.Guarded([&form] { StoreAndReleaseView(form); });
    form.HideScreen(form.pnlMatrixChoice);
    // SaveProfileAndStart reads this tag later: 0 marks a newly created file, whose profile is
    // inserted, and 1 an opened one, whose profile is updated first.
    form.pnlProfileTag = mode;
    form.UserDBPath = path;
    OpenUserDB(form, mode);
    form.ShowScreen(form.pnlProfile);
    form.FormShow();
    form.CenterOnDesktop();
}

Platform::FileDialogSettings dialogSettings(const TfrmMain& form, const QString& title, const QString& ext)
{
    return {MatrixFilter, title, form.platform.executableDir(), ext};
}

} // namespace

// ---- file commands and profile -----------------------------------------------------

void CreateMatrix(TfrmMain& form)
{
    const auto path = form.platform.askSaveFileName(
        &form, dialogSettings(form, QStringLiteral("Талвенор: Создать новую"), QStringLiteral("tlv")));
    // Cancelling the save dialog is a plain way out here, with no message and the current file and
    // screen untouched.
    if (!path)
        return;
    QString reason;
    if (!CopyTemplate(form, *path, &reason)) {
        form.ShowMessage(QStringLiteral("Не удалось создать новую матрицу!\n") + reason,
                         QStringLiteral("Ошибка"), Platform::Icon::Error);
        return;
    }
    // The fresh copy is checked before the switch, so a bad template leaves the previous file
    // connected and its view on screen. An empty string means that no problem was found.
    const QString problem = AssessmentStore::problemWith(*path, form.platform.shortDateFormat());
    if (!problem.isEmpty()) {
        // The copy is ours and useless: a broken template must not leave broken files.
        QFile::remove(*path);
        form.ShowError(QStringLiteral("Шаблон Template.dat повреждён, новая матрица не создана. %1")
                           .arg(problem));
        return;
    }
    // Mode 0 makes OpenUserDB blank the profile fields without reading a row from the new file.
    switchToProfile(form, *path, 0);
}

void OpenMatrix(TfrmMain& form)
{
    const auto path = form.platform.askOpenFileName(
        &form, dialogSettings(form, QStringLiteral("Талвенор: Открыть существующую"), QStringLiteral("usr")));
    if (!path) {
        form.ShowMessage(QStringLiteral("Не удалось открыть матрицу!"), QStringLiteral("Ошибка"),
                         Platform::Icon::Error);
        return;
    }
    // A file that is not an assessment file is refused before anything switches.
    AssessmentFileCheck check(*path, form.platform.shortDateFormat(), &form.mainDb);
    if (!check.run()) {
        form.ShowError(check.problem() + QStringLiteral(" Выберите другой файл."));
        return;
    }
    switchToProfile(form, *path, 1);
    if (!check.recoveryNotice().isEmpty())
        form.ShowMessage(check.recoveryNotice(), QStringLiteral("Внимание"), Platform::Icon::Warning);
    // This count has to follow switchToProfile, which connects userDb to the chosen file. The
    // skills counted are those whose selectors makeSelector leaves without a change handler, which
    // is why their ratings show but are not stored.
    if (const int unrated = form.userDb.skillsWithoutRatingRow(form.mainDb); unrated > 0)
        form.ShowMessage(
            QStringLiteral("В файле «%1» нет строк оценки для навыков опросника: %2. Оценки этих "
                           "навыков видны, но не сохраняются. Файл, вероятно, создан для другой "
                           "версии опросника; создайте новую матрицу для этой версии.")
                .arg(QDir::toNativeSeparators(*path))
                .arg(unrated),
            QStringLiteral("Внимание"), Platform::Icon::Warning);
}

bool CopyTemplate(TfrmMain& form, const QString& destination, QString* reason)
{
    // The folder and the name are joined without a separator, so executableDir() has to end with
    // one. The path of Report.png relies on the same.
    const QString source = form.platform.executableDir() + QStringLiteral("Template.dat");
    if (!QFileInfo(source).isFile()) {
        if (reason)
            *reason = QStringLiteral("В папке программы нет шаблона «%1»: переустановите программу.")
                          .arg(QDir::toNativeSeparators(source));
        return false;
    }
    // Never over an existing file, readable by its owner only.
    return PrivateFile::copyNew(source, destination, reason);
}

// Connects userDb to UserDBPath, which the caller must have set, then fills the profile screen. A
// new file and an opened file without a profile row both end with cleared fields; for the latter,
// updateProfile later reports 0 rows and SaveProfileAndStart inserts one.
void OpenUserDB(TfrmMain& form, int mode)
{
    form.userDb.connect(form.UserDBPath);
    if (mode == 0) {
        clearProfile(form);
        return;
    }
    const std::optional<ProfileRow> profile = form.userDb.readProfile();
    if (!profile) {
        clearProfile(form);
        return;
    }
    form.edResSurname->setText(profile->ResSurname);
    form.edResName->setText(profile->ResName);
    form.edResPatronymic->setText(profile->ResPatronymic);
    form.dtResearch->setDate(storedDate(form, QStringLiteral("Research"), profile->Research));
    form.edAsSurname->setText(profile->AsSurname);
    form.edAsName->setText(profile->AsName);
    form.dtAsBirthday->setDate(storedDate(form, QStringLiteral("AsBirthday"), profile->AsBirthday));
}

// Only the five text fields are tested, since the date editors hold a date at all times. The text
// is not trimmed, so a single space counts as filled in.
bool ProfileComplete(const TfrmMain& form)
{
    for (const QLineEdit* edit :
         {form.edResSurname, form.edResName, form.edResPatronymic, form.edAsSurname, form.edAsName}) {
        if (edit->text().isEmpty())
            return false;
    }
    return true;
}

void SaveProfileAndStart(TfrmMain& form)
{
    if (!ProfileComplete(form)) {
        form.ShowMessage(QStringLiteral("Все поля обязательны для заполнения!"), QStringLiteral("Внимание"),
                         Platform::Icon::Warning);
        return;
    }
    ProfileRow profile;
    profile.ResSurname = form.edResSurname->text();
    profile.ResName = form.edResName->text();
    profile.ResPatronymic = form.edResPatronymic->text();
    // The stored form of a date does not depend on the system's short date format: format is given
    // the date alone, whereas storedDate passes that format when it reads a file.
    profile.Research = ProfileDates::format(form.dtResearch->date());
    profile.AsSurname = form.edAsSurname->text();
    profile.AsName = form.edAsName->text();
    profile.AsBirthday = ProfileDates::format(form.dtAsBirthday->date());
    // An opened file that never got a profile row gets one now instead of losing it.
    if (form.pnlProfileTag == 0 || form.userDb.updateProfile(profile) == 0)
        form.userDb.insertProfile(profile);

    // The main screen goes up before ClearSkillsAway, because that call may build the rating view
    // of the current question at once and buildPanel takes its widths from scrBox.
    form.HideScreen(form.pnlProfile);
    form.ShowScreen(form.pnlMain);
    form.FormShow();
    form.CenterOnDesktop();
    ClearSkillsAway(form);
}

// ---- rating view -------------------------------------------------------------------

int SelectedRating(const QComboBox* selector)
{
    // The selectors are editable, so the rating is worked out from the text shown and not from the
    // current index. Text that is not exactly one of the items, case included, gives -1; «Усвоено»
    // gives 2, «усвоено» gives -1.
    return selector->findText(selector->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Stores line ends as CR LF. Existing pairs are reduced to LF first, because expanding straight
// away would turn them into CR CR LF: "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
QString CommentForStore(const QString& boxText)
{
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The counterpart of CommentForStore for reading: pairs become the single LF used in the box, and
// a lone LF already in the file stays as it is.
QString CommentForBox(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

namespace {

// Makes one rating selector, owned by the panel. The form is its event filter and, where the file
// has a rating row, also gets its text changes; the row id travels in the Tag property.
QComboBox* makeSelector(TfrmMain& form, QWidget* panel, qint32 rowId, QRect geometry)
{
    auto* selector = new QComboBox(panel);
    selector->setEditable(true);
    selector->setInsertPolicy(QComboBox::NoInsert);
    selector->setGeometry(geometry);
    selector->addItems(RatingItems);
    selector->setCurrentIndex(0);
    selector->installEventFilter(&form);
    const std::optional<int> stored = form.userDb.readValue(rowId);
    if (!stored)
        return selector; // no rating row: shown, but changing it stores nothing
    selector->setProperty("Tag", rowId);
    // A stored number outside 0..2 selects nothing, so a 7 shows as an empty selector, not as a
    // rating the file does not hold. SelectedRating then returns -1 for it.
    selector->setCurrentIndex(*stored >= 0 && *stored <= 2 ? *stored : -1);
    // Attached only now, so that showing the stored rating never writes one.
    QObject::connect(selector, &QComboBox::editTextChanged, &form,
                     [&form, selector] { form.ComboBoxChange(selector); });
    return selector;
}

// Builds one field's panel with the controls as its children, filling holder as it goes.
// holder.Panel is set before the first read from the file: if a read throws halfway, deleting the
// panel also frees the controls of a block not yet appended to holder.Skills.
void buildPanel(TfrmMain& form, const QVector<TMainDBSkills>& rows, const FieldPanelPlan& plan,
                int top, TFieldHolder& holder)
{
    const int width = ViewGeometry::panelWidth(form.scrBox->width());
    auto* panel = new QFrame(form.scrContent);
    panel->setObjectName(QStringLiteral("pnlField%1").arg(plan.Num));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The height is provisional; the panel gets its final one from layoutPanel after the rows are
    // placed.
    panel->setGeometry(ViewGeometry::Margin, top, width, ViewGeometry::rowTop(0));
    panel->show();
    holder.Panel = panel;

    // Headings and skills share one row counter. Blocks of two skills and one skill put headings
    // in rows 0 and 3 and skills in rows 1, 2 and 4.
    int row = 0;
    for (const SkillBlockPlan& blockPlan : plan.blocks) {
        TSkill block;
        block.intCat = blockPlan.intCat;
        const int headingTop = ViewGeometry::rowTop(row++);
        block.imgCat = new QLabel(panel);
        block.imgCat->setGeometry(ViewGeometry::Margin, headingTop, ViewGeometry::IconSize, ViewGeometry::IconSize);
        // The pictures are numbered from 0, so category 1 uses SKILLCAT0 and category 9 SKILLCAT8.
        // A category outside that range keeps an empty icon label beside its numbered name.
        if (block.intCat >= 1 && block.intCat <= 9)
            block.imgCat->setPixmap(QPixmap(QStringLiteral(":/SKILLCAT%1").arg(block.intCat - 1)));
        block.lblCat = new QLabel(categoryName(block.intCat), panel);
        block.lblCat->setGeometry(ViewGeometry::categoryNameLeft(), headingTop,
                                  ViewGeometry::categoryNameWidth(width), ViewGeometry::RowHeight);
        block.lblCat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int index : blockPlan.rows) {
            const TMainDBSkills& skill = rows.at(index);
            const int rowTop = ViewGeometry::rowTop(row++);
            block.RowIDs.append(skill.RowID);
            block.txtSkills.append(skill.Text);
            auto* label = new QLabel(skill.Text, panel);
            // Without this the label would guess the format, and a skill text that looks like
            // markup would be rendered instead of shown literally.
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(ViewGeometry::Margin, rowTop, ViewGeometry::skillLabelWidth(width),
                               ViewGeometry::RowHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            block.lblSkills.append(label);
            block.cbxSkills.append(makeSelector(form, panel, skill.RowID,
                                                {ViewGeometry::selectorLeft(width), rowTop,
                                                 ViewGeometry::selectorWidth(width), ViewGeometry::RowHeight}));
        }
        holder.Skills.append(block);
    }

    // The comment box is placed from the plan, not from the row counter above, so layoutPanel has
    // to count one heading per block and one row per skill just as the loop does, or the box would
    // overlap the rows or leave a gap.
    const ViewGeometry::PanelLayout layout = ViewGeometry::layoutPanel(plan);
    holder.memComment = new QPlainTextEdit(panel);
    holder.memComment->setGeometry(ViewGeometry::Margin, layout.commentTop, ViewGeometry::commentWidth(width),
                                   ViewGeometry::CommentHeight);
    holder.memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    holder.memComment->installEventFilter(&form);
    holder.memComment->setPlainText(CommentForBox(form.userDb.readFieldComment(plan.Num)));
    panel->resize(width, layout.height);
    // Only the panel's own controls: shown recursively, the selectors' drop-down lists
    // (windows of their own) would open as popups and swallow the next click and wheel turn.
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

// Sizes the scrolled area to the lowest panel plus a margin. QRect::bottom() is the last row
// inside the rectangle, hence the + 1: a panel at top 10 with height 100 has bottom() 109 and ends
// at 110. With no panels the height is 0.
void fitScrollContent(TfrmMain& form)
{
    int bottom = 0;
    for (const TFieldHolder& holder : form.FieldHolders) {
        if (holder.Panel)
            bottom = std::max(bottom, holder.Panel->geometry().bottom() + 1 + ViewGeometry::Margin);
    }
    form.scrContent->resize(form.scrBox->viewport()->width(), bottom);
}

} // namespace

void ShowSkills(TfrmMain& form)
{
    // A view still on screen is settled first, so that no panel is left orphaned.
    if (!form.FieldHolders.isEmpty())
        StoreAndReleaseView(form);

    const QString quid = form.lblQUID->text();
    // The yes is stored before the panels are built, and CheckYesState relies on it to show the
    // view again when the question comes back on screen.
    form.userDb.setYes(quid);
    form.btnYes->setEnabled(false);
    form.btnNo->setEnabled(true);
    form.scrBox->verticalScrollBar()->setValue(0);

    const QVector<TMainDBSkills> rows = form.mainDb.skillsOfQuestion(quid);
    // The message does not end the method: with no rows there are no plans, the loop is skipped
    // and the scrolled area shrinks to height 0, while the yes stays stored.
    if (rows.size() <= 0)
        form.ShowMessage(QStringLiteral("cntTable <= 0"), QStringLiteral("Ошибка"), Platform::Icon::Error);

    const QVector<FieldPanelPlan> plans = groupSkills(rows);
    int top = ViewGeometry::Margin;
    form.FieldHolders.reserve(plans.size());
    for (const FieldPanelPlan& plan : plans) {
        // Registered before its controls exist, so a failed build is still torn down.
        TFieldHolder holder;
        holder.Num = plan.Num;
        form.FieldHolders.append(holder);
        try {
            // buildPanel fills the list's own entry by reference. Nothing may be appended to
            // FieldHolders during the call, since the list could then move its entries and leave
            // that reference dangling.
            buildPanel(form, rows, plan, top, form.FieldHolders.last());
        } catch (...) {
            // The panels built so far stay listed and reachable by scrolling. The next ShowSkills
            // or StoreAndReleaseView finds them in FieldHolders and frees them.
            fitScrollContent(form);
            throw;
        }
        top += form.FieldHolders.last().Panel->height() + ViewGeometry::Margin;
    }
    fitScrollContent(form);
    form.scrBox->setFocus();
}

// Writes the comments while the view stays on screen. Unlike StoreAndReleaseView, it lets the
// first failing write end the loop, so the comments of later panels are then not written; their
// boxes still hold the text.
void StoreViewComments(TfrmMain& form)
{
    for (const TFieldHolder& holder : form.FieldHolders) {
        if (holder.memComment && holder.Panel) {
            form.userDb.dbUserFQuery.close();
            form.userDb.setFieldComment(holder.Num, CommentForStore(holder.memComment->toPlainText()));
        }
    }
}

// Writes each panel's comment, frees the panels and empties the list. Ratings are not written
// here; the highest one of a panel only goes into its holder and the log.
void StoreAndReleaseView(TfrmMain& form)
{
    form.AppendLog(QStringLiteral("ClearSkillsAway: lenArr=") + QString::number(form.FieldHolders.size()));
    std::optional<StoreError> firstFailure;
    for (int j = 0; j < form.FieldHolders.size(); ++j) {
        TFieldHolder& holder = form.FieldHolders[j];
        form.AppendLog(QStringLiteral("ClearSkillsAway: DB_FieldNum=") + QString::number(holder.Num));
        const QString comment =
            holder.memComment && holder.Panel ? CommentForStore(holder.memComment->toPlainText()) : QString();
        // Starting from 0 means that selectors without a valid rating (-1) do not count: -1, 1 and
        // 0 give 1, and a panel of nothing but -1 gives 0.
        holder.MaxNum = 0;
        for (const TSkill& block : holder.Skills) {
            for (const QComboBox* selector : block.cbxSkills) {
                const int index = SelectedRating(selector);
                if (index > holder.MaxNum)
                    holder.MaxNum = index;
            }
        }
        holder.FieldVal = holder.MaxNum;
        form.AppendLog(QStringLiteral("ClearSkilsAway: j|FieldNum|FieldVal|MaxNum: %1|%2|%3|%4")
                           .arg(j)
                           .arg(holder.Num)
                           .arg(holder.FieldVal)
                           .arg(holder.MaxNum));
        // Every panel is freed, also when its comment cannot be written; the other
        // comments are still written and the first failure is reported afterwards.
        try {
            if (holder.memComment && holder.Panel) {
                form.userDb.dbUserFQuery.close();
                form.userDb.setFieldComment(holder.Num, comment);
            }
        } catch (const StoreError& error) {
            if (!firstFailure)
                firstFailure = error;
        }
        // Deleting the panel takes its labels, selectors and comment box along, so the comment and
        // the ratings have to be read before this point.
        delete holder.Panel.data();
    }
    // The list is emptied before the kept failure is thrown, so a caller that catches it finds no
    // entries for deleted panels and can build a new view.
    form.FieldHolders.clear();
    form.scrContent->resize(form.scrBox->viewport()->width(), 0);
    if (firstFailure)
        throw *firstFailure;
}

// Settles the view on screen, then shows the one for the question now in lblQUID if it was
// answered yes. ShowSkills finds the list already empty by then and does not settle it a second
// time.
void ClearSkillsAway(TfrmMain& form)
{
    StoreAndReleaseView(form);
    CheckYesState(form);
}

// Restores the state of the question in lblQUID from the file. A stored yes rebuilds the rating
// view through ShowSkills, which also sets the yes again and enables btnNo; otherwise only btnYes
// is enabled.
void CheckYesState(TfrmMain& form)
{
    form.userDb.dbUserYQuery.close();
    if (form.userDb.yesState(form.lblQUID->text()) == 1) {
        form.btnYes->setEnabled(false);
        ShowSkills(form);
    } else {
        form.btnYes->setEnabled(true);
    }
}

// ---- report ------------------------------------------------------------------------

void InitArrFields(TfrmMain& form)
{
    // ArrangeReportFields derives the report's cells from this list, so it has to be filled first.
    form.LevelCells = levelOrderCells();
    form.AppendLog(QStringLiteral("InitArrFields..."));
}

// Puts the cells into field order, where field N sits at index N - 1, as ResortInternalOutput
// expects when it sets their values. userDb is connected again to the current file for the reads
// and writes that follow.
void ArrangeReportFields(TfrmMain& form)
{
    form.ReportFields = arrangeInFieldOrder(form.LevelCells);
    form.userDb.connect(form.UserDBPath);
}

// Gives each field the highest rating among its skills, stores these values, reads them back and
// paints the report from what the file returned.
void ResortInternalOutput(TfrmMain& form)
{
    // Values from a file changed by other means can be as large as an integer holds: the
    // sum of 80 of them must not overflow.
    qint64 points = 0;
    // Missing artwork ends the command before any value is computed.
    const EncodedReportArtwork artwork = EncodedReportArtwork::fromResources();

    for (int field = 1; field <= ReportFieldCount; ++field) {
        const QVector<int> skills = form.mainDb.skillRowIdsOfField(field);
        // A skill without a rating row counts as 0 and a negative rating cannot win, so a field
        // with no skills, or none rated above 0, is stored as 0. Ratings 1, 2 and 0 give 2.
        int value = 0;
        for (int rowId : skills) {
            const int rating = form.userDb.readValue(rowId).value_or(0);
            if (rating > value)
                value = rating;
        }
        form.userDb.setFieldVal(field, value);
    }

    // Keyed by field number: the rows of a file need not be in field order.
    const QMap<int, int> stored = form.userDb.readFieldValues();
    if (!stored.isEmpty()) {
        form.AppendLog(QStringLiteral("ResortInternalOutput: cntRepFields=") + QString::number(stored.size()));
        for (auto field = stored.cbegin(); field != stored.cend(); ++field) {
            const int i = field.key() - 1;
            const int value = field.value();
            // A value no strip exists for leaves the cell as drawn; the count takes it as read.
            form.ReportFields[i].Val = value >= 0 && value <= 2 ? std::uint8_t(value) : std::uint8_t(0);
            // The sum uses the stored value, not the one put in the cell: values 2, 1 and 7 add up
            // to 10 points, although the third cell is set to 0.
            points += value;
            form.AppendLog(QStringLiteral("Field[i=%1].Val=%2").arg(i).arg(value));
        }
    }

    const QString path = form.platform.executableDir() + QStringLiteral("Report.png");
    writeReportImage(artwork, form.ReportFields, path);

    // The override cursor is taken off before the message boxes, which would otherwise wait for a
    // click under it. The test covers a call made with no such cursor set.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    form.ShowMessage(QStringLiteral("Отчет успешно сохранен в файл \"%1\",").arg(path), QStringLiteral("Внимание"),
                     Platform::Icon::Warning);
    form.ShowMessage(QStringLiteral("Подсчитано баллов: ") + QString::number(points), QStringLiteral("Уведомление"),
                     Platform::Icon::Information);
}
