/*
 * Asks for the assessor's organisation and position and keeps them in the settings held by
 * Platform. editFor is the whole round trip: it loads the remembered post into a modal dialog and,
 * only if the user saves, writes the edited post back. The free functions do the loading and
 * storing without any window, so a document can use the post with no dialog open. Text is
 * whitespace-cleaned on reading, on writing and when taken from the fields.
 */
#include "assessorpostdialog.h"

#include "platform.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The keys under which both values are stored; reader and writer share them, so a changed key
// leaves values saved earlier unread.
const QString OrganisationKey = QStringLiteral("assessor/organisation");
const QString PositionKey = QStringLiteral("assessor/position");

// Long enough for a full official name; a document line wraps it.
constexpr int MaxLength = 200;

} // namespace

// simplified() trims the ends and turns each inner run of whitespace, line breaks included, into
// one space, so even a value edited by hand in the settings arrives as one line.
AssessorPost rememberedAssessorPost(const Platform& platform)
{
    return {platform.setting(OrganisationKey).simplified(), platform.setting(PositionKey).simplified()};
}

// Cleaned here as well, since a caller may pass a post that did not come from the dialog. An
// emptied field is stored as empty text, which replaces the earlier value.
void rememberAssessorPost(Platform& platform, const AssessorPost& post)
{
    platform.setSetting(OrganisationKey, post.organisation.simplified());
    platform.setSetting(PositionKey, post.position.simplified());
}

AssessorPostDialog::AssessorPostDialog(QWidget* parent, const AssessorPost& post)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAssessorPost"));
    setWindowTitle(QStringLiteral("Организация и должность"));

    auto* lblHint = new QLabel(QStringLiteral("Печатаются в каждом отчете и сравнении рядом со строкой для "
                                              "подписи. Оставьте поле пустым, чтобы в документе "
                                              "осталась строка для записи от руки."),
                               this);
    lblHint->setObjectName(QStringLiteral("lblAssessorPostHint"));
    lblHint->setWordWrap(true);

    edtOrganisation = new QLineEdit(post.organisation, this);
    edtOrganisation->setObjectName(QStringLiteral("edtOrganisation"));
    // Also cuts a longer text that was passed in, so saving would then store the shortened one.
    edtOrganisation->setMaxLength(MaxLength);
    edtOrganisation->setMinimumWidth(380);
    edtPosition = new QLineEdit(post.position, this);
    edtPosition->setObjectName(QStringLiteral("edtPosition"));
    edtPosition->setMaxLength(MaxLength);

    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Организация:"), edtOrganisation);
    rows->addRow(QStringLiteral("Должность:"), edtPosition);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("btnsAssessorPost"));
    // Captions are set here, so they do not depend on Qt's own translations being loaded; the
    // buttons keep their accept and reject roles.
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(lblHint);
    layout->addLayout(rows);
    layout->addWidget(buttons);
}

AssessorPost AssessorPostDialog::post() const
{
    return {edtOrganisation->text().simplified(), edtPosition->text().simplified()};
}

bool AssessorPostDialog::editFor(QWidget* owner, Platform& platform)
{
    AssessorPostDialog dialog(owner, rememberedAssessorPost(platform));
    // Escape and the close button reject the dialog just as «Отмена» does, leaving the settings
    // untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rememberAssessorPost(platform, dialog.post());
    return true;
}
