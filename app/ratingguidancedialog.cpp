#include "ratingguidancedialog.h"

#include "ratingguidance.h"
#include "windowfont.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for about twelve words a line at the reading size below.
constexpr int TextWidth = 460;
// The main window's face, a little larger: this text is read, not scanned.
constexpr int ReadingPixelSize = 14;

} // namespace

RatingGuidanceDialog::RatingGuidanceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRatingGuidance"));
    setWindowTitle(RatingGuidance::title());
    QFont readingFont = windowFont();
    readingFont.setPixelSize(ReadingPixelSize);
    setFont(readingFont);

    lblGuidance = new QLabel(this);
    lblGuidance->setObjectName(QStringLiteral("lblGuidance"));
    lblGuidance->setTextFormat(Qt::RichText);
    lblGuidance->setText(RatingGuidance::richText());
    lblGuidance->setWordWrap(true);
    lblGuidance->setFixedWidth(TextWidth);
    lblGuidance->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblGuidance);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
