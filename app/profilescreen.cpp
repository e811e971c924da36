/*
 * Lays out the profile form, five texts and two dates, and moves a ProfileRecord between it and
 * the caller. ShowProfile() fills the editors and then keeps what they hold as m_shown;
 * ProfileChanged() compares the screen with that copy, so it means something only after
 * ShowProfile(). «Далее» and Enter both end in NextClick(), which marks empty texts and emits
 * nextRequested() in any case, leaving the decision to the receiver. The assessor's names pass
 * through the Platform settings: RememberAssessor() writes them and ClearProfile() reads them for
 * a new profile. Both dates share one label for their problems.
 */
#include "profilescreen.h"

#include "assessmentcontroller.h"

#include "dateeditor.h"
#include "platform.h"
#include "screenwidgets.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using ScreenWidgets::makeButton;
using ScreenWidgets::makeLabel;

namespace {

// The assessor of the last profile stored, beside the organisation and position.
const QString SurnameKey = QStringLiteral("assessor/surname");
// These keys are written by RememberAssessor() and read by ClearProfile(); under a changed key the
// names already stored would no longer be found.
const QString NameKey = QStringLiteral("assessor/name");
const QString PatronymicKey = QStringLiteral("assessor/patronymic");

// A dynamic property of the editor: it is the only record of whether the editor is marked, and
// MarkMissing() reads it back.
const char* const MissingProperty = "missing";

} // namespace

// Each editor is made before its row's label, which takes it as its buddy. The platform is kept by
// reference and must outlive the screen; its settings are not read until ShowProfile() gets no
// profile.
ProfileScreen::ProfileScreen(QWidget* parent, Platform& platform) : QWidget(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("pnlProfile"));
    resize(545, 185);
    // Opaque, so that above a visible question screen its texts do not show through.
    setAutoFillBackground(true);
    gbxResearcher = new QGroupBox(QStringLiteral("Исследователь"), this);
    gbxResearcher->setObjectName(QStringLiteral("gbxResearcher"));
    gbxResearcher->setGeometry(8, 8, 258, 137);
    gbxAssessed = new QGroupBox(QStringLiteral("Оцениваемый"), this);
    gbxAssessed->setObjectName(QStringLiteral("gbxAssessed"));
    gbxAssessed->setGeometry(279, 8, 258, 137);
    btnNextToMain = makeButton(this, "btnNextToMain", QStringLiteral("&Далее"), {462, 151, 75, 25});
    btnNextToMain->setAutoDefault(true);
    connect(btnNextToMain, &QPushButton::clicked, this, &ProfileScreen::NextClick);

    // Each row: a right-aligned label ending at x 85 and its editor at x 91. The label is the
    // editor's buddy, so a screen reader names the editor by it.
    auto addRow = [](QGroupBox* box, int top, const char* labelName, const QString& caption,
                     QWidget* editor) {
        // Rows stand 27 pixels apart, at 23, 50, 77 and 104; the label and its editor are given
        // the same top by hand.
        QLabel* label = makeLabel(box, labelName, caption, {0, top, 85, 21});
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setBuddy(editor);
    };
    auto addEdit = [](QGroupBox* box, int top, const char* name) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(91, top, 158, 21);
        // No length limit: a stored profile text of any length comes back whole when saved.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The mark of an empty text goes as soon as something is typed.
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
            // Text set by the program removes the mark too. Emptying an editor does not bring it
            // back: that waits for the next «Далее».
            if (!text.isEmpty())
                MarkMissing(edit, false);
        });
        return edit;
    };
    auto addDate = [this](QGroupBox* box, int top, const char* name) {
        auto* date = new DateEditor(box);
        date->setObjectName(QLatin1String(name));
        date->setGeometry(91, top, 158, 21);
        date->setDate(QDate::currentDate());
        // Both dates report to the same slot, which looks at the two of them again.
        connect(date, &DateEditor::problemChanged, this, &ProfileScreen::ShowDateProblem);
        return date;
    };

    edResSurname = addEdit(gbxResearcher, 23, "edResSurname");
    addRow(gbxResearcher, 23, "lblResearcherSurname", QStringLiteral("Фамилия:"), edResSurname);
    edResName = addEdit(gbxResearcher, 50, "edResName");
    addRow(gbxResearcher, 50, "lblResearcherName", QStringLiteral("Имя:"), edResName);
    edResPatronymic = addEdit(gbxResearcher, 77, "edResPatronymic");
    addRow(gbxResearcher, 77, "lblResearherPatronymic", QStringLiteral("Отчество:"), edResPatronymic);
    dtResearch = addDate(gbxResearcher, 104, "dtResearch");
    addRow(gbxResearcher, 104, "lblResearchDate", QStringLiteral("Дата:"), dtResearch);
    edAsSurname = addEdit(gbxAssessed, 23, "edAsSurname");
    addRow(gbxAssessed, 23, "lblAssessedSurname", QStringLiteral("Фамилия:"), edAsSurname);
    edAsName = addEdit(gbxAssessed, 50, "edAsName");
    addRow(gbxAssessed, 50, "lblAssessedName", QStringLiteral("Имя:"), edAsName);
    // The row at 77 stays empty in this box, so that the two dates stand side by side at 104.
    dtAsBirthday = addDate(gbxAssessed, 104, "dtAsBirthday");
    addRow(gbxAssessed, 104, "lblAssessedBirthDate", QStringLiteral("Рождение:"), dtAsBirthday);

    // Under the dates, left of «Далее»: what is wrong with a date typed.
    lblDateProblem = makeLabel(this, "lblDateProblem", QString(), {8, 147, 446, 36});
    lblDateProblem->setWordWrap(true);
    // Characters such as < in a problem's text appear as they are and are not read as markup.
    lblDateProblem->setTextFormat(Qt::PlainText);
    lblDateProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette warning = lblDateProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
    lblDateProblem->setPalette(warning);
    lblDateProblem->hide();

    // Each call places its second widget right after its first, so the chain is built from front
    // to back. FocusFirstEmpty() lists the editors in the same order; change the two together.
    setTabOrder(gbxResearcher, gbxAssessed);
    setTabOrder(edResSurname, edResName);
    setTabOrder(edResName, edResPatronymic);
    setTabOrder(edResPatronymic, dtResearch);
    setTabOrder(dtResearch, edAsSurname);
    setTabOrder(edAsSurname, edAsName);
    setTabOrder(edAsName, dtAsBirthday);
    setTabOrder(dtAsBirthday, btnNextToMain);
}

void ProfileScreen::FocusFirstEmpty()
{
    // In the order Tab goes through them; with every field filled, «Далее» is next.
    const QList<QWidget*> editors{edResSurname, edResName, edResPatronymic, dtResearch,
                                  edAsSurname,  edAsName,  dtAsBirthday};
    for (QWidget* editor : editors) {
        // An editor that is no QLineEdit gives null here and is passed over. A text of blanks
        // counts as filled.
        const auto* edit = qobject_cast<const QLineEdit*>(editor);
        if (edit && edit->text().isEmpty()) {
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    btnNextToMain->setFocus(Qt::OtherFocusReason);
}

void ProfileScreen::MarkMissing(QLineEdit* edit, bool missing)
{
    // Called at each change to a non-empty text, so an unchanged mark returns before the style
    // sheet is set again. A property never set reads as false, the same as not marked.
    if (edit->property(MissingProperty).toBool() == missing)
        return;
    edit->setProperty(MissingProperty, missing);
    edit->setStyleSheet(missing ? QStringLiteral("QLineEdit { border: 2px solid #c00000; }") : QString());
    // Said to a screen reader too, which does not see the frame.
    edit->setAccessibleDescription(missing ? QStringLiteral("Не заполнено") : QString());
}

// The dates are not looked at here; RefuseUnreadableDate() does that when it is called.
void ProfileScreen::NextClick()
{
    QLineEdit* firstMissing = nullptr;
    for (QLineEdit* edit : {edResSurname, edResName, edResPatronymic, edAsSurname, edAsName}) {
        // Filled texts lose their mark in the same pass. With the assessor's name and the child's
        // surname empty, both get the frame and the assessor's name, first in the list, gets the
        // focus.
        MarkMissing(edit, edit->text().isEmpty());
        if (edit->text().isEmpty() && !firstMissing)
            firstMissing = edit;
    }
    // Before the message, so that the focus is there when it is closed.
    if (firstMissing)
        firstMissing->setFocus(Qt::OtherFocusReason);
    // Sent with empty texts too; the receiver can ask ProfileComplete().
    emit nextRequested();
}

// Stores the texts as they stand, so an empty one replaces the name remembered before. The date
// and the child are not kept.
void ProfileScreen::RememberAssessor()
{
    m_platform.setSetting(SurnameKey, edResSurname->text());
    m_platform.setSetting(NameKey, edResName->text());
    m_platform.setSetting(PatronymicKey, edResPatronymic->text());
}

// Enter on the keypad carries KeypadModifier, which is masked out, so both Enter keys work.
// Together with Ctrl, Shift or Alt the key is left to QWidget.
void ProfileScreen::keyPressEvent(QKeyEvent* event)
{
    // Reached from every editor of the screen, which all leave Enter unused.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Goes through the button rather than calling NextClick(), so that a disabled button would
        // refuse Enter as it refuses the mouse.
        btnNextToMain->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ShowProfile() takes its copy of the screen after this, so the names filled in here do not count
// as typed.
void ProfileScreen::ClearProfile()
{
    for (QLineEdit* edit : {edResSurname, edResName, edResPatronymic, edAsSurname, edAsName})
        edit->clear();
    // The assessor is most often the one of the last profile: shown, and changed by typing.
    edResSurname->setText(m_platform.setting(SurnameKey));
    edResName->setText(m_platform.setting(NameKey));
    edResPatronymic->setText(m_platform.setting(PatronymicKey));
    dtResearch->setDate(QDate::currentDate());
    dtAsBirthday->setDate(QDate::currentDate());
}

// An editor other than dtResearch is taken for the birth date; a third date would need a case of
// its own.
QString ProfileScreen::DateProblemOf(const DateEditor* editor) const
{
    const QString what =
        editor == dtResearch ? QStringLiteral("Дата оценки") : QStringLiteral("Дата рождения");
    return QStringLiteral("%1: %2").arg(what, editor->problem());
}

// Runs when the problem of either date changes and looks at both, since clearing one may leave the
// other to be told. With two problems shown the assessment date, first in the list, has the label.
void ProfileScreen::ShowDateProblem()
{
    QString text;
    for (const DateEditor* editor : {dtResearch, dtAsBirthday}) {
        if (editor->problemShown() && text.isEmpty())
            text = DateProblemOf(editor);
    }
    lblDateProblem->setText(text);
    lblDateProblem->setVisible(!text.isEmpty());
}

// Stops at the first date that is not valid, the assessment date before the birth date. With both
// unreadable only the first is told, and the second comes up at the next call, once the first is
// corrected.
QString ProfileScreen::RefuseUnreadableDate()
{
    for (DateEditor* editor : {dtResearch, dtAsBirthday}) {
        if (editor->date().isValid())
            continue;
        // Comes before the label is written: a change of the problem runs ShowDateProblem(), which
        // sets the same label.
        editor->showProblem();
        // The sentence of the date refused, also when the other one was shown before.
        const QString problem = DateProblemOf(editor);
        lblDateProblem->setText(problem);
        lblDateProblem->setVisible(true);
        editor->setFocus(Qt::OtherFocusReason);
        // Selected whole, so that typing replaces the refused date.
        editor->selectAll();
        return problem;
    }
    return {};
}

void ProfileScreen::FocusBirthDate()
{
    dtAsBirthday->setFocus(Qt::OtherFocusReason);
    dtAsBirthday->selectAll();
}

void ProfileScreen::ShowProfile(const std::optional<ProfileRecord>& profile)
{
    // Needed besides the handler in addEdit, which removes a mark only for a non-empty text: a
    // field that stays empty would keep the frame from the profile before.
    for (QLineEdit* edit : {edResSurname, edResName, edResPatronymic, edAsSurname, edAsName})
        MarkMissing(edit, false);
    if (!profile) {
        ClearProfile();
    } else {
        edResSurname->setText(profile->assessorSurname);
        edResName->setText(profile->assessorName);
        edResPatronymic->setText(profile->assessorPatronymic);
        dtResearch->setDate(profile->assessmentDate);
        edAsSurname->setText(profile->childSurname);
        edAsName->setText(profile->childName);
        dtAsBirthday->setDate(profile->birthDate);
    }
    // Read back from the editors, not copied from the argument, so that a value an editor holds
    // differently from the stored one does not pass for a change. It has to stay the last step.
    m_shown = ProfileOnScreen();
}

// Compares values, not keystrokes: a letter added and taken away again leaves the profile
// unchanged. A new field of the form has to be added here, in ProfileOnScreen() and in
// ShowProfile(), or its changes go unnoticed.
bool ProfileScreen::ProfileChanged() const
{
    const ProfileRecord now = ProfileOnScreen();
    return now.assessorSurname != m_shown.assessorSurname || now.assessorName != m_shown.assessorName ||
           now.assessorPatronymic != m_shown.assessorPatronymic ||
           now.assessmentDate != m_shown.assessmentDate || now.childSurname != m_shown.childSurname ||
           now.childName != m_shown.childName || now.birthDate != m_shown.birthDate;
}

// Texts are taken without trimming, and a date that cannot be read comes out as an invalid QDate.
// Call RefuseUnreadableDate() before storing the result.
ProfileRecord ProfileScreen::ProfileOnScreen() const
{
    ProfileRecord profile;
    profile.assessorSurname = edResSurname->text();
    profile.assessorName = edResName->text();
    profile.assessorPatronymic = edResPatronymic->text();
    profile.assessmentDate = dtResearch->date();
    profile.childSurname = edAsSurname->text();
    profile.childName = edAsName->text();
    profile.birthDate = dtAsBirthday->date();
    return profile;
}

// The rule itself is in AssessmentController; it is applied to the editors as they are now, not to
// the profile last shown.
bool ProfileScreen::ProfileComplete() const
{
    return AssessmentController::profileComplete(ProfileOnScreen());
}
