#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;

// The file choice screen (pnlMatrixChoice): a new assessment file or an existing one.
class FileChoiceScreen : public QWidget
{
    Q_OBJECT

public:
    explicit FileChoiceScreen(QWidget* parent);

    // Puts the keyboard focus on «Создать новую», where a new assessor starts.
    void FocusMainButton();

signals:
    // «Создать новую».
    void createRequested();
    // «Открыть существующую».
    void openRequested();

protected:
    // Enter presses the button that has the focus, or else «Создать новую».
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* gbxMatrixChoice = nullptr;
    QPushButton* btnCreateMatrix = nullptr;
    QPushButton* btnOpenMatrix = nullptr;
};
