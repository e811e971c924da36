#pragma once

#include "assessorpost.h"

#include <QDialog>

class Platform;
class QLineEdit;

// The assessor's organisation and position, entered once and remembered in the user's
// settings, then printed on every report and comparison document the window makes.
AssessorPost rememberedAssessorPost(const Platform& platform);
void rememberAssessorPost(Platform& platform, const AssessorPost& post);

// «Организация и должность»: two lines to fill in, «Сохранить» and «Отмена».
class AssessorPostDialog : public QDialog
{
    Q_OBJECT

public:
    AssessorPostDialog(QWidget* parent, const AssessorPost& post);

    AssessorPost post() const;

    // Shows the dialog over owner with what is remembered and remembers what the user saves;
    // true when saved.
    static bool editFor(QWidget* owner, Platform& platform);

private:
    QLineEdit* edtOrganisation = nullptr;
    QLineEdit* edtPosition = nullptr;
};
