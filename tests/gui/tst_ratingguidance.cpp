// The rating criteria where the assessor rates: the «Как оценивать» window of the «Помощь»
// menu and the tooltip of every rating selector show the same text, which names the
// selector's own three ratings and says who «вы» is.

#include "appfixture.h"
#include "ratingguidance.h"
#include "ratingguidancedialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

QAction* helpAction(const AppFixture& f, const QString& text)
{
    for (QAction* action : f.ui().menu(QStringLiteral("mnuHelp"))->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QList<QComboBox*> selectorsOnScreen(const AppFixture& f)
{
    QList<QComboBox*> selectors;
    for (const TFieldHolder& holder : f.ui().FieldHolders()) {
        for (const TSkill& block : holder.Skills)
            selectors += block.cbxSkills;
    }
    return selectors;
}

QString shownText(const QString& richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

QWidget* visibleToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class TestRatingGuidance : public QObject
{
    Q_OBJECT

private slots:
    void helpMenuOpensOneReadableWindow()
    {
        AppFixture f;
        f.show();
        QAction* action = helpAction(f, QStringLiteral("Как оценивать"));
        QVERIFY(action);
        QVERIFY(action->isVisible() && action->isEnabled());

        action->trigger();
        auto* dialog = f.form->findChild<RatingGuidanceDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY2(!dialog->isModal(), "the window may stay open while the assessor rates");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Как оценивать"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))->text(),
                 RatingGuidance::richText());

        const QString text = shownText(dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))->text());
        for (const RatingGuidance::Criterion& criterion : RatingGuidance::criteria()) {
            QVERIFY2(text.contains(QStringLiteral("«%1» — %2").arg(criterion.rating, criterion.meaning)),
                     qPrintable(text));
        }
        QVERIFY(text.contains(QStringLiteral("тот, кто лучше всех знает ребёнка")));
        QVERIFY(text.contains(RatingGuidance::doubtRule()));
        // The whole text is on screen: the label is as tall as its wrapped text needs.
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))->height() >=
                dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))
                    ->heightForWidth(dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))->width()));
        QVERIFY(
            dialog->rect().contains(dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"))->geometry()));

        // A second request brings the same window back rather than a second one.
        action->trigger();
        QCOMPARE(f.form->findChildren<RatingGuidanceDialog*>().size(), 1);

        QPushButton* close = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        close->click();
        QVERIFY(!dialog->isVisible());
        action->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.form->findChildren<RatingGuidanceDialog*>().size(), 1);
        QVERIFY(f.platform.messages.isEmpty());
    }

    void everySelectorExplainsTheRatings()
    {
        AppFixture f;
        f.startNewAssessment();
        f.ui().click(QStringLiteral("btnYes"));
        const QList<QComboBox*> selectors = selectorsOnScreen(f);
        QVERIFY(!selectors.isEmpty());
        for (QComboBox* selector : selectors)
            QCOMPARE(selector->toolTip(), RatingGuidance::plainText());

        // The criteria name the selector's own items, in the order of their index.
        const QList<RatingGuidance::Criterion> criteria = RatingGuidance::criteria();
        QComboBox* selector = selectors.first();
        QCOMPARE(selector->count(), criteria.size());
        for (int rating = 0; rating < selector->count(); ++rating) {
            QCOMPARE(criteria[rating].rating, selector->itemText(rating));
            QVERIFY(
                RatingGuidance::plainText().contains(QStringLiteral("«%1»").arg(selector->itemText(rating))));
        }
        QVERIFY(RatingGuidance::plainText().contains(QStringLiteral("лучше всех знает ребёнка")));
    }

    // The pointer rests on the selector: its tooltip shows, as plain text kept narrow.
    void tooltipShowsOverTheSelectorsText()
    {
        AppFixture f;
        f.startNewAssessment();
        f.ui().click(QStringLiteral("btnYes"));
        QComboBox* selector = selectorsOnScreen(f).value(0);
        QVERIFY(selector);
        QWidget* editor = selector;
        const QPoint at = editor->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, editor->mapToGlobal(at));
        QApplication::sendEvent(editor, &help);

        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), RatingGuidance::plainText());
        QWidget* tip = visibleToolTip();
        QVERIFY(tip);
        QVERIFY2(tip->width() <= 560, qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestRatingGuidance)
#include "tst_ratingguidance.moc"
