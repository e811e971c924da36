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

signals:
    // «Создать новую».
    void createRequested();
    // «Открыть существующую».
    void openRequested();

private:
    QGroupBox* gbxMatrixChoice = nullptr;
    QPushButton* btnCreateMatrix = nullptr;
    QPushButton* btnOpenMatrix = nullptr;
};
