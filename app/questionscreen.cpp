/*
 * Shows one questionnaire question with its answer and move buttons, and below it the skills to
 * rate, in one of two interchangeable scroll views. Button clicks go to the controller, and the
 * screen repaints from the controller's signals, so the handlers touch no label themselves. The
 * end line and the carried line push the views down, and their own hidden flags are the only
 * record of whether they show. Whenever either flag changes, the layout must run again. Switching
 * between the views reads place and focus from the old one first, because that view's controls are
 * then freed.
 */
#include "questionscreen.h"

#include "compactview.h"
#include "ratingview.h"
#include "screenwidgets.h"
#include "skillviews.h"
#include "viewgeometry.h"
#include "windowfont.h"
#include "windowmessages.h"

#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using ScreenWidgets::makeButton;
using ScreenWidgets::makeLabel;

namespace {

// Rows above and below the scroll box: it starts 123 pixels down and ends 41 above the bottom.
constexpr int ScrollBoxTop = 123;
// At the design height of 473 this leaves the scroll box 473 - 123 - 41 = 309 pixels, the height
// RatingView gives itself at construction.
constexpr int BelowScrollBox = 41;
// At the design height the bottom buttons start at 473 - 35 = 438, the top used for them in the
// constructor.
constexpr int BottomButtonsFromBottom = 35;
// The yes and no row: the place in the questionnaire left of the buttons, the count of rated
// skills right of them.
constexpr int AnswerRowTop = 92;
constexpr int AnswerRowHeight = 25;
constexpr int YesLeft = 288;
// The right edge of the no button: 375 + 82 = 457. It must change together with that button's left
// edge or width.
constexpr int NoRight = 457;
constexpr int Gap = 8;

const QString EndText =
    QStringLiteral("Вопросник пройден. Сформируйте отчет кнопкой «Отчет» или документ в меню «Файл».");

} // namespace

QuestionScreen::QuestionScreen(AssessmentController& controller, Platform& platformLayer,
                               WindowMessages& messages, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_messages(messages)
{
    setObjectName(QStringLiteral("pnlMain"));
    // The positions in this constructor hold for the design size. LayOutQuestionScreen repeats
    // many of the same numbers for other sizes, so a control moved here has to be moved there too.
    resize(DesignSize);
    lblQUID = makeLabel(this, "lblQUID", QString(), {8, 8, 33, 25});
    lblQUID->setFont(windowBoldFont());
    lblQUID->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblStatement = makeLabel(this, "lblStatement", QString(), {47, 8, 714, 25});
    lblStatement->setFont(windowBoldFont());
    lblStatement->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblQuestion = makeLabel(this, "lblQuestion", QString(), {8, 31, 753, 55});
    lblQuestion->setWordWrap(true);
    lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblQuestion->setAttribute(Qt::WA_TranslucentBackground);
    // Plain text, so that a question containing characters such as < or & shows them as written
    // and is not taken for markup.
    for (QLabel* label : {lblQUID, lblStatement, lblQuestion})
        label->setTextFormat(Qt::PlainText);

    btnYes = makeButton(this, "btnYes", QStringLiteral("&Да"), {288, 92, 81, 25});
    btnNo = makeButton(this, "btnNo", QStringLiteral("&Нет"), {375, 92, 82, 25});
    // At the design width it runs from 8 to 280, one gap short of the yes button at 288.
    lblPlace =
        makeLabel(this, "lblPlace", QString(), {Gap, AnswerRowTop, YesLeft - 2 * Gap, AnswerRowHeight});
    lblPlace->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // At the design width it starts at 465 and is 769 - 457 - 16 = 296 wide, ending 8 pixels
    // before the screen's right edge.
    lblRated =
        makeLabel(this, "lblRated", QString(),
                  {NoRight + Gap, AnswerRowTop, DesignSize.width() - NoRight - 2 * Gap, AnswerRowHeight});
    lblRated->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shown in the window, above the view, once a next or no move met the questionnaire's end.
    lblEnd = makeLabel(this, "lblEnd", EndText, {Gap, ScrollBoxTop, DesignSize.width() - 2 * Gap, 20});
    lblEnd->setFont(windowBoldFont());
    lblEnd->setWordWrap(true);
    lblEnd->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblEnd->hide();
    for (QLabel* label : {lblPlace, lblRated, lblEnd})
        label->setTextFormat(Qt::PlainText);
    // Above the view while ratings carried over from the assessment before wait to be looked at.
    lblCarried =
        makeLabel(this, "lblCarried", QString(), {Gap, ScrollBoxTop, DesignSize.width() - 2 * Gap, 20});
    lblCarried->setTextFormat(Qt::PlainText);
    lblCarried->setWordWrap(true);
    lblCarried->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblCarried->setToolTip(
        QStringLiteral("Прежние оценки перенесены из прошлой оценки ребёнка. Клавиши 1, 2, 3 "
                       "ставят новую оценку навыка, Пробел оставляет прежнюю, Ctrl+Enter или "
                       "кнопка поля — все прежние оценки поля."));
    lblCarried->hide();

    // Both views get the controller itself, so ratings and comments reach it without passing
    // through this screen.
    scrBox = new RatingView(controller, platformLayer, this);
    // The compact list in the same place; one of the two shows.
    scrCompact = new CompactView(controller, platformLayer, this);
    scrCompact->setGeometry(scrBox->geometry());
    scrCompact->hide();

    btnPrevious = makeButton(this, "btnPrevious", QStringLiteral("&Предыдущий"), {288, 438, 81, 25});
    btnNext = makeButton(this, "btnNext", QStringLiteral("&Следующий"), {375, 438, 82, 25});
    // One command, one letter: the button shows the letter of the menu bar's «Отчет», and the
    // menu bar alone takes Alt+Т for both. Two holders of one key would make it ambiguous, and
    // Qt then only moves the focus between them.
    btnReport = makeButton(this, "btnReport", QStringLiteral("О&тчет"), {463, 438, 82, 25});
    // Cleared after the text is set, because setting a text with & installs its Alt shortcut. A
    // later setText on this button would bring the shortcut back.
    btnReport->setShortcut(QKeySequence());
    btnDebug = makeButton(this, "btnDebug", QStringLiteral("Debug"), {670, 438, 82, 25});
    btnDebug->hide();

    // Created after the views, so it lies above them in the stacking order when it is shown over
    // their area.
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setGeometry(184, 168, 352, 225);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setReadOnly(true);
    memLog->hide();

    // Each call places the second control right after the first, so the chain has to be built from
    // front to back. The next button comes before the previous one here, although it stands to its
    // right. RatingView later inserts its own selectors and comment boxes directly after scrBox.
    setTabOrder(scrBox, scrCompact);
    setTabOrder(scrCompact, btnYes);
    setTabOrder(btnYes, btnNo);
    setTabOrder(btnNo, btnNext);
    setTabOrder(btnNext, btnPrevious);
    setTabOrder(btnPrevious, btnDebug);
    setTabOrder(btnDebug, memLog);
    setTabOrder(memLog, btnReport);

    connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnReport, &QPushButton::clicked, this, &QuestionScreen::reportRequested);
    connect(btnDebug, &QPushButton::clicked, this, &QuestionScreen::debugRequested);

    // Texts and buttons are refreshed together, and ShowButtons also brings the rated count and
    // the end line up to date.
    connect(&m_controller, &AssessmentController::questionShown, this, [this] {
        ShowQuestion(m_controller.question());
        ShowButtons();
    });
    connect(&m_controller, &AssessmentController::viewReset, this, &QuestionScreen::ShowSkills);
    connect(&m_controller, &AssessmentController::ratedCountChanged, this, &QuestionScreen::ShowRatedCount);
    connect(&m_controller, &AssessmentController::trace, this, &QuestionScreen::AppendLog);
    connect(&m_controller, &AssessmentController::carriedChanged, this, &QuestionScreen::ShowCarriedCount);
}

void QuestionScreen::ClearQuestion()
{
    lblQUID->clear();
    lblStatement->clear();
    lblQuestion->clear();
    lblPlace->clear();
}

void QuestionScreen::ShowQuestion(const QuestionOnScreen& question)
{
    lblQUID->setText(question.QUID);
    lblStatement->setText(question.Statement);
    lblQuestion->setText(question.Question);
    // Number 3 of 40 reads «Вопрос 3 из 40»; a number of zero or less means no place to show, and
    // the label is emptied.
    if (question.number > 0)
        lblPlace->setText(QStringLiteral("Вопрос %1 из %2").arg(question.number).arg(question.count));
    else
        lblPlace->clear();
}

void QuestionScreen::ShowRatedCount()
{
    QString text;
    // The count is asked for only with a file open; otherwise the text stays empty and wipes what
    // an earlier file left.
    if (m_controller.isFileOpen()) {
        const RatedCount count = m_controller.ratedCount();
        text = QStringLiteral("Оценено навыков: %1 из %2").arg(count.rated).arg(count.total);
    }
    lblRated->setText(text);
}

void QuestionScreen::ShowButtons()
{
    const QuestionButtons buttons = m_controller.buttons();
    btnYes->setEnabled(buttons.yes);
    btnNo->setEnabled(buttons.no);
    btnNext->setEnabled(buttons.next);
    btnPrevious->setEnabled(buttons.previous);
    ShowRatedCount();
    // Compares the wanted state with the shown one, so the layout runs only on a change. isHidden
    // is used because isVisible would also be false while the whole screen is hidden, and the line
    // would then seem to need showing again.
    if (m_controller.atEnd() != !lblEnd->isHidden()) {
        lblEnd->setHidden(!m_controller.atEnd());
        LayOutQuestionScreen();
    }
}

int QuestionScreen::ScrollBoxTopNow() const
{
    int top = ScrollBoxTop;
    if (!lblEnd->isHidden())
        top += lblEnd->height() + Gap / 2;
    if (!lblCarried->isHidden())
        top += lblCarried->height() + Gap / 2;
    return top;
}

void QuestionScreen::ShowCarriedCount()
{
    // Without an open file a default summary stands in, and the controller is not asked.
    const CarriedSummary carried =
        m_controller.isFileOpen() ? m_controller.carriedSummary() : CarriedSummary{};
    // The text is set before the line is shown, because the layout below measures the line's
    // height from it.
    if (carried.count > 0)
        lblCarried->setText(
            QStringLiteral("Не проверено прежних оценок: %1%2. Пробел оставляет прежнюю оценку навыка.")
                .arg(carried.count)
                .arg(carried.from.isValid() ? QStringLiteral(" (из оценки от %1)")
                                                  .arg(carried.from.toString(QStringLiteral("dd.MM.yyyy")))
                                            : QString()));
    if ((carried.count > 0) != !lblCarried->isHidden()) {
        lblCarried->setHidden(carried.count == 0);
        LayOutQuestionScreen();
    }
}

// Every position is worked out from the current size, so it can be called repeatedly. The order
// matters in the middle: the end line is sized first, then the carried line placed below it, then
// the views below both.
void QuestionScreen::LayOutQuestionScreen()
{
    const int w = width();
    const int h = height();
    // The buttons keep their place relative to the middle of the screen.
    const int shift = (w - DesignSize.width()) / 2;
    const int buttonsTop = h - BottomButtonsFromBottom;
    lblStatement->setGeometry(47, 8, w - 55, 25);
    lblQuestion->setGeometry(8, 31, w - 16, 55);
    btnYes->setGeometry(288 + shift, 92, 81, 25);
    btnNo->setGeometry(375 + shift, 92, 82, 25);
    lblPlace->setGeometry(Gap, AnswerRowTop, YesLeft + shift - 2 * Gap, AnswerRowHeight);
    lblRated->setGeometry(NoRight + shift + Gap, AnswerRowTop, w - (NoRight + shift) - 2 * Gap,
                          AnswerRowHeight);
    // The end line takes as many lines as its text needs at this width.
    lblEnd->setGeometry(Gap, ScrollBoxTop, w - 2 * Gap, std::max(lblEnd->heightForWidth(w - 2 * Gap), 20));
    // The carried line below it, as tall as its text needs.
    const int carriedTop = lblEnd->isHidden() ? ScrollBoxTop : lblEnd->geometry().bottom() + 1 + Gap / 2;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 above: an end line of 20
    // pixels has its bottom at 142, and this line starts at 147, in step with ScrollBoxTopNow.
    lblCarried->setGeometry(Gap, carriedTop, w - 2 * Gap,
                            std::max(lblCarried->heightForWidth(w - 2 * Gap), 20));
    const int scrollTop = ScrollBoxTopNow();
    scrBox->setGeometry(8, scrollTop, w - 16, h - scrollTop - BelowScrollBox);
    scrCompact->setGeometry(scrBox->geometry());
    btnPrevious->setGeometry(288 + shift, buttonsTop, 81, 25);
    btnNext->setGeometry(375 + shift, buttonsTop, 82, 25);
    btnReport->setGeometry(463 + shift, buttonsTop, 82, 25);
    btnDebug->setGeometry(w - 99, buttonsTop, 82, 25);
    memLog->setGeometry(184 + shift, 168, 352, 225);
    // The view keeps its panels; the content only follows the scroll box's width.
    scrBox->FitScrollContent(false);
    scrCompact->FitScrollContent();
}

// Both views are emptied and scrolled to the top first, so a question not answered yes leaves no
// skills of the one before on screen.
void QuestionScreen::ShowSkills()
{
    scrBox->ReleaseView();
    scrBox->verticalScrollBar()->setValue(0);
    scrCompact->ReleaseView();
    scrCompact->verticalScrollBar()->setValue(0);
    if (!m_controller.isAnsweredYes()) {
        // The answer is what the question waits for.
        if (isVisible() && btnYes->isEnabled())
            btnYes->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty list is reported, and the build still runs with it: the view is then empty, and in
    // RatingView the focus goes to the scroll box itself.
    const QVector<ViewField> fields = m_controller.ratingView();
    if (fields.isEmpty())
        m_messages.ShowMessage(QStringLiteral("cntTable <= 0"), QStringLiteral("Ошибка"),
                               Platform::Icon::Error);
    BuildActiveView(fields);
    // The first skill waits for its rating: the digit keys rate from there on.
    if (isVisible()) {
        if (m_compact)
            scrCompact->FocusFirstRating();
        else
            scrBox->FocusFirstRating();
    }
}

void QuestionScreen::ClearSkillsAway()
{
    // In RatingView this deletes the controls and forgets the current field, so pointers to its
    // selectors or comment boxes must not be kept across the call.
    scrBox->ReleaseView();
    scrCompact->ReleaseView();
}

QScrollArea* QuestionScreen::ActiveView() const
{
    if (m_compact)
        return scrCompact;
    return scrBox;
}

int QuestionScreen::CoveredTop() const
{
    // The answer depends on m_compact, so SetCompactView asks once before the switch and once
    // after it.
    return m_compact ? CompactGeometry::CaptionHeight + CompactGeometry::RowPadding : ViewGeometry::Margin;
}

void QuestionScreen::BuildActiveView(const QVector<ViewField>& fields)
{
    // The second argument tells whether the file may be edited; RatingView makes its comment boxes
    // read-only without it.
    if (m_compact)
        scrCompact->BuildPanels(fields, !m_controller.isReadOnly());
    else
        scrBox->BuildPanels(fields, !m_controller.isReadOnly());
}

void QuestionScreen::SetCompactView(bool compact)
{
    if (compact == m_compact)
        return;
    // Everything about the old view is read before m_compact changes, since ActiveView and
    // CoveredTop answer for the new view from then on.
    QScrollArea* before = ActiveView();
    const bool shown = m_compact ? !scrCompact->IsEmpty() : !scrBox->IsEmpty();
    SkillViews::Place place = SkillViews::placeIn(*before, CoveredTop());
    // The focus anywhere in the view (the view itself, say) stays in it, on the skill at the top.
    const QWidget* focus = window()->focusWidget();
    // Has to be found out before the controls are freed, as a deleted control can no longer hold
    // the focus.
    const bool focusInView = focus && (focus == before || before->isAncestorOf(focus));
    place.focused = place.focused || focusInView;

    m_compact = compact;
    // The view left is freed first: what was typed there is the controller's draft already.
    ClearSkillsAway();
    scrBox->verticalScrollBar()->setValue(0);
    scrCompact->verticalScrollBar()->setValue(0);
    scrBox->setVisible(!compact);
    scrCompact->setVisible(compact);
    // Runs before the build, so that the panels are made for the view's final width.
    LayOutQuestionScreen();
    // A view that was empty stays empty after the switch.
    if (shown && m_controller.isAnsweredYes())
        BuildActiveView(m_controller.ratingView());
    // When the old place can't be shown in the new view, the focus goes to the first skill, but
    // only if it was in the view before. Otherwise it is left where the assessor had it.
    if (!SkillViews::showPlace(*ActiveView(), place, CoveredTop()) && place.focused) {
        if (m_compact)
            scrCompact->FocusFirstRating();
        else
            scrBox->FocusFirstRating();
    }
}

// The reference is to the view active at the time of the call; ask again after SetCompactView.
SkillView& QuestionScreen::Skills()
{
    if (m_compact)
        return *scrCompact;
    return *scrBox;
}

void QuestionScreen::btnYesClick()
{
    // Yes is an answer and not a move, unlike no, which goes through RunMove like next and
    // previous.
    m_messages.Guarded([this] { m_controller.answerYes(); });
}

void QuestionScreen::btnNextClick()
{
    m_messages.Guarded([this] { RunMove(AssessmentController::Move::Next); });
}

void QuestionScreen::btnNoClick()
{
    m_messages.Guarded([this] { RunMove(AssessmentController::Move::No); });
}

void QuestionScreen::btnPreviousClick()
{
    m_messages.Guarded([this] { RunMove(AssessmentController::Move::Previous); });
}

bool QuestionScreen::PreviousEnabled() const
{
    // Reads the button's state, which is as fresh as the last ShowButtons.
    return btnPrevious->isEnabled();
}

void QuestionScreen::RunMove(AssessmentController::Move move)
{
    // Nothing is repainted here; the controller's signals bring the new question, buttons and
    // skills to the screen.
    m_controller.move(move);
}

void QuestionScreen::AppendLog(const QString& line)
{
    memLog->appendPlainText(line);
}

QStringList QuestionScreen::LogLines() const
{
    // An empty box holds no line, not one empty line.
    const QString text = memLog->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
