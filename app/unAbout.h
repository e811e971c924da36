#pragma once

#include <QDialog>

class QLabel;

// The About box: created hidden with the main window, shown on request, always on top.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent);

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* lblProgramName = nullptr;
    QLabel* lblProgramVersion = nullptr;
    QLabel* addRow(int top, const char* captionName, const QString& caption, const char* valueName,
                   const QString& value);
};
