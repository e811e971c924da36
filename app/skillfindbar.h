#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The find line of the status line: the words of the skill sought, and what the last find
// found. Enter asks for the next match, Escape closes the line. It only asks and shows; the
// window finds.
class SkillFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit SkillFindBar(QWidget* parent);

    QString Query() const;
    // Shows the line with the focus in it, its words selected for typing over.
    void Open();
    // Hides the line; the focus goes back where the assessor worked.
    void Close();
    // What the last find found, or why it found nothing.
    void ShowResult(const QString& text, bool found);

signals:
    void nextRequested();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edtFind = nullptr;
    QLabel* lblResult = nullptr;
    QToolButton* btnClose = nullptr;
};
