/*
 * Builds a row of caption, search box, result text and close button, and turns keys and clicks in
 * it into signals. Enter in the box emits nextRequested(); the main window then reads Query(),
 * searches and hands the outcome back through ShowResult(). Escape and the close button both end
 * in Close(), which emits closed() for the window to take the bar out of its status line.
 */
#include "skillfindbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Room for a few words of a skill.
constexpr int FindLineWidth = 220;

} // namespace

SkillFindBar::SkillFindBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barFindSkill"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Найти навык:"), this);
    caption->setObjectName(QStringLiteral("lblFindSkill"));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFindSkill"));
    edtFind->setFixedWidth(FindLineWidth);
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(QStringLiteral("слова из текста навыка"));
    edtFind->setAccessibleName(QStringLiteral("Найти навык"));
    // The filter sees each key before the line edit does, so eventFilter() can take Escape while
    // typing goes through untouched.
    edtFind->installEventFilter(this);
    caption->setBuddy(edtFind);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblFindResult"));
    lblResult->setTextFormat(Qt::PlainText);
    // In a narrow window the end of a long result is cut rather than the window widened; the
    // whole of it stays in the tooltip.
    lblResult->setMinimumWidth(1);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnFindClose"));
    btnClose->setText(QStringLiteral("×"));
    btnClose->setToolTip(QStringLiteral("Закрыть поиск (Esc)"));
    btnClose->setAccessibleName(QStringLiteral("Закрыть поиск"));
    btnClose->setAutoRaise(true);
    // A click on the button leaves the focus in the search box, and Tab passes the button by.
    btnClose->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(caption);
    layout->addWidget(edtFind);
    layout->addWidget(lblResult);
    layout->addWidget(btnClose);
    connect(edtFind, &QLineEdit::returnPressed, this, &SkillFindBar::nextRequested);
    // Other words: the last result no longer says anything about them.
    connect(edtFind, &QLineEdit::textEdited, lblResult, &QLabel::clear);
    connect(btnClose, &QToolButton::clicked, this, &SkillFindBar::Close);
    // Hidden explicitly, or the bar would appear together with its parent; Open() shows it.
    hide();
}

QString SkillFindBar::Query() const
{
    return edtFind->text();
}

void SkillFindBar::Open()
{
    show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
}

void SkillFindBar::Close()
{
    // Closing twice emits closed() once. The window calls Close() whenever the question screen is
    // not shown, and a repeated signal would move the focus again.
    if (isHidden())
        return;
    hide();
    emit closed();
}

void SkillFindBar::ShowResult(const QString& text, bool found)
{
    lblResult->setText(text);
    lblResult->setToolTip(text);
    // Read out by screen readers as the line's description.
    edtFind->setAccessibleDescription(text);
    // Starts from the label's own palette so that only the text colour changes; a successful find
    // takes the bar's colour again after an earlier red.
    QPalette palette = lblResult->palette();
    palette.setColor(QPalette::WindowText,
                     found ? this->palette().color(QPalette::WindowText) : QColor(0xB0, 0, 0));
    lblResult->setPalette(palette);
}

bool SkillFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFind && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
