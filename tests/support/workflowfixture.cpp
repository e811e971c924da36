#include "workflowfixture.h"

#include "unMain.h"

#include <QComboBox>
#include <QFrame>
#include <QTest>

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

namespace ViewOnScreen {

QVector<QComboBox*> selectors(const TfrmMain& form)
{
    QVector<QComboBox*> result;
    for (const TFieldHolder& holder : form.FieldHolders) {
        for (const TSkill& block : holder.Skills)
            result += block.cbxSkills;
    }
    return result;
}

QComboBox* selectorOf(const TfrmMain& form, int rowId)
{
    for (const TFieldHolder& holder : form.FieldHolders) {
        for (const TSkill& block : holder.Skills) {
            const int index = block.RowIDs.indexOf(rowId);
            if (index >= 0)
                return block.cbxSkills.at(index);
        }
    }
    return nullptr;
}

int panelsInScrollBox(const TfrmMain& form)
{
    return form.scrContent->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace ViewOnScreen
