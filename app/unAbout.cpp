/*
 * Lays out a fixed-size box of four caption and value rows and fills it at two times. The
 * constructor sets the Qt version and the file kind, while the program name and version stay empty
 * until showEvent() calls FormShow().
 */
#include "unAbout.h"

#include "talvenorversion.h"

#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(249, 185);
    QFont rowFont = font();
    rowFont.setFamily(QStringLiteral("Tahoma"));
    // Sized in pixels, as the rows are, so the text keeps its proportion to them at any DPI. The
    // labels made below inherit this font.
    rowFont.setPixelSize(16);
    setFont(rowFont);

    // Made before the labels, so it lies beneath them.
    auto* bvlBase = new QFrame(this);
    bvlBase->setObjectName(QStringLiteral("bvlBase"));
    bvlBase->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bvlBase->setGeometry(0, 0, 249, 185);

    // Rows start 42 pixels apart and are 36 high, leaving gaps of 6; the last ends at 134 + 36 =
    // 170, inside the height of 185.
    lblProgramName = addRow(8, "lblProgram", QStringLiteral("Program:"), "lblProgramName", QString());
    lblProgramVersion = addRow(50, "lblVersion", QStringLiteral("Version:"), "lblProgramVersion", QString());
    // qVersion() reports the Qt library loaded at run time, which may differ from the one compiled
    // against.
    addRow(92, "lblToolkit", QStringLiteral("Qt:"), "lblToolkitVersion", QString::fromLatin1(qVersion()));
    addRow(134, "lblFileKind", QStringLiteral("Files:"), "lblFileKindValue", QStringLiteral("*.tlv"));
}

QLabel* TfrmAbout::addRow(int top, const char* captionName, const QString& caption, const char* valueName,
                          const QString& value)
{
    auto* captionLabel = new QLabel(caption, this);
    captionLabel->setObjectName(QLatin1String(captionName));
    captionLabel->setGeometry(8, top, 80, 36);
    captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* valueLabel = new QLabel(value, this);
    valueLabel->setObjectName(QLatin1String(valueName));
    // The caption ends at 8 + 80 = 88, so 6 pixels part it from the value.
    valueLabel->setGeometry(94, top, 139, 36);
    valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return valueLabel;
}

void TfrmAbout::FormShow()
{
    setWindowTitle(QStringLiteral("О программе"));
    lblProgramName->setText(QStringLiteral("Talvenor"));
    lblProgramVersion->setText(QStringLiteral(TALVENOR_VERSION));
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // A spontaneous event comes from the window system, as when a minimised box is restored; the
    // texts are already set then.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::hideEvent(QHideEvent* event)
{
    // Only the first opening centres the box over the main window; later it opens where
    // it last stood, also after the user dragged it.
    setAttribute(Qt::WA_Moved);
    QDialog::hideEvent(event);
}
