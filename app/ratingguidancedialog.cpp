#include "ratingguidancedialog.h"

#include "ratingguidance.h"
#include "windowfont.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wide enough for about twelve words a line at the reading size below.
constexpr int TextWidth = 460;
// The main window's face, a little larger: this text is read, not scanned.
constexpr int ReadingPixelSize = 14;
// Room between the text and the scroll bar.
constexpr int TextGap = 12;
// Tall enough for the core and the first rules at once, short enough to leave the question
// screen in view beside it; the rest scrolls.
constexpr int MaxTextHeight = 560;
// Room left around the window on a small screen, for its frame and title bar.
constexpr int ScreenMargin = 48;

} // namespace

RatingGuidanceDialog::RatingGuidanceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRatingGuidance"));
    setWindowTitle(RatingGuidance::title());
    QFont readingFont = windowFont();
    readingFont.setPixelSize(ReadingPixelSize);
    setFont(readingFont);

    lblGuidance = new QLabel;
    lblGuidance->setObjectName(QStringLiteral("lblGuidance"));
    lblGuidance->setFont(readingFont);
    lblGuidance->setTextFormat(Qt::RichText);
    lblGuidance->setText(RatingGuidance::richText());
    lblGuidance->setWordWrap(true);
    lblGuidance->setFixedWidth(TextWidth);
    lblGuidance->setFixedHeight(lblGuidance->heightForWidth(TextWidth));
    lblGuidance->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblGuidance->setContentsMargins(0, 0, 0, 0);

    scrGuidance = new QScrollArea(this);
    scrGuidance->setObjectName(QStringLiteral("scrGuidance"));
    scrGuidance->setFrameShape(QFrame::NoFrame);
    scrGuidance->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrGuidance->setWidget(lblGuidance);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(scrGuidance);
    layout->addWidget(buttons);
    fitToScreen();
}

void RatingGuidanceDialog::fitToScreen()
{
    const QScreen* current = parentWidget() ? parentWidget()->screen() : screen();
    const QSize area = current->availableGeometry().size() - QSize(ScreenMargin, ScreenMargin);
    const QMargins margins = layout()->contentsMargins();
    const int scrollBar = scrGuidance->verticalScrollBar()->sizeHint().width();
    const int chrome = margins.top() + margins.bottom() + layout()->spacing() +
                       findChild<QDialogButtonBox*>()->sizeHint().height();
    const int textHeight = std::min({lblGuidance->height(), MaxTextHeight, area.height() - chrome});
    const int boxWidth = TextWidth + TextGap + scrollBar;
    scrGuidance->setFixedSize(boxWidth, textHeight);
    setFixedSize(margins.left() + boxWidth + margins.right(), chrome + textHeight);
}

RatingGuidanceDialog* RatingGuidanceDialog::showFor(QWidget* owner)
{
    auto* dialog = owner->findChild<RatingGuidanceDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new RatingGuidanceDialog(owner);
    // Not modal: the assessor may keep it open while rating.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}
