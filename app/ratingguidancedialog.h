#pragma once

#include <QDialog>

class QLabel;

// The «Как оценивать» window: the rating criteria and who «вы» is, in a short text the
// assessor can keep open beside the questions while rating.
class RatingGuidanceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RatingGuidanceDialog(QWidget* parent);

    // Shows the owner's one guidance window, made on first use, and brings it to the front.
    static RatingGuidanceDialog* showFor(QWidget* owner);

private:
    QLabel* lblGuidance = nullptr;
};
