#pragma once

#include <QPointer>
#include <QStringList>
#include <QVector>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;

// One category block of a field panel. The records only refer to controls; the panel owns
// them.
struct TSkill
{
    qint32 intCat = 0;
    QLabel* imgCat = nullptr;
    QLabel* lblCat = nullptr;
    QVector<qint32> RowIDs;
    QStringList txtSkills;
    QVector<QLabel*> lblSkills;
    QVector<QComboBox*> cbxSkills;
};

// One field panel of the rating view.
struct TFieldHolder
{
    qint32 Num = 0;
    qint32 FieldVal = 0;
    qint32 MaxNum = 0;
    QPointer<QFrame> Panel;
    QVector<TSkill> Skills;
    QPlainTextEdit* memComment = nullptr;
};
