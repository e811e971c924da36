#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;

// The «Как оценивать» window: how to rate a skill, under short headings, in a text the
// assessor can keep open beside the questions while rating. The window fits the screen it
// opens on; what does not fit scrolls.
class RatingGuidanceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RatingGuidanceDialog(QWidget* parent);

    // Shows the owner's one guidance window, made on first use, and brings it to the front.
    static RatingGuidanceDialog* showFor(QWidget* owner);

private:
    QScrollArea* scrGuidance = nullptr;
    QLabel* lblGuidance = nullptr;

    // As tall as the text needs, but no taller than the available area of the owner's screen.
    void fitToScreen();
};
