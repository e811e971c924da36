// How to rate, where the assessor rates: the tooltip of every rating selector holds the core of
// the selector's own three ratings, at most two lines each, and the «Как оценивать» window of
// the «Помощь» menu holds the ratings in full, what a prompt is and the rules for the harder
// cases under headings.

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
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

QAction* helpAction(const AppFixture& f, const QString& text)
{
    for (QAction* action : f.ui().menu(QStringLiteral("mnuHelp"))->actions()) {
        if (WindowDriver::shownText(action->text()) == text)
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
    // Raw, so that the non-breaking spaces the text holds stay as they are.
    return document.toRawText();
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
        QVERIFY(text.contains(RatingGuidance::promptRule()));
        QVERIFY(text.contains(RatingGuidance::doubtRule()));
        QVERIFY(text.contains(QStringLiteral("тот, кто лучше всех знает ребёнка")));
        for (const RatingGuidance::Section& section : RatingGuidance::sections()) {
            QVERIFY2(text.contains(section.heading), qPrintable(section.heading));
            QVERIFY(!section.paragraphs.isEmpty());
        }
        // The whole text can be read: the label is as tall as its wrapped text needs, the
        // scroll box shows its whole width, and the window lies on the screen's free area.
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblGuidance"));
        const auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("scrGuidance"));
        QVERIFY(label && scroll);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(scroll->viewport()->width() >= label->width());
        QVERIFY(dialog->rect().contains(scroll->geometry()));
        QVERIFY(dialog->height() <= dialog->screen()->availableGeometry().height());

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
            QCOMPARE(selector->toolTip(), RatingGuidance::toolTip());
        // The tooltip covers no more than two rows below: two narrow lines, the three ratings
        // by the keys that pick them, and the key to the whole guidance.
        const QStringList tipLines = RatingGuidance::toolTip().split(QLatin1Char('\n'));
        QVERIFY2(tipLines.size() <= 2, qPrintable(RatingGuidance::toolTip()));
        for (const QString& line : tipLines)
            QVERIFY2(line.size() < RatingGuidance::PlainTextColumns, qPrintable(line));
        const QString joined = tipLines.join(QLatin1Char(' '));
        QVERIFY(joined.startsWith(QStringLiteral("1 — ")));
        QVERIFY(joined.indexOf(QStringLiteral("2 — ")) < joined.indexOf(QStringLiteral("3 — ")));
        QVERIFY(joined.endsWith(QStringLiteral("F1")));

        // The criteria name the selector's own items, in the order of their index.
        const QList<RatingGuidance::Criterion> criteria = RatingGuidance::criteria();
        QComboBox* selector = selectors.first();
        QCOMPARE(selector->count(), criteria.size());
        for (int rating = 0; rating < selector->count(); ++rating) {
            QCOMPARE(criteria[rating].rating, selector->itemText(rating));
            QVERIFY(
                RatingGuidance::plainText().contains(QStringLiteral("«%1»").arg(selector->itemText(rating))));
        }
        // The plain core holds each rating in at most two narrow lines, and says where
        // the rest is.
        const QString tip = RatingGuidance::plainText();
        const QStringList lines = tip.split(QLatin1Char('\n'));
        int at = 0;
        for (const RatingGuidance::Criterion& criterion : criteria) {
            QString shown = lines.value(at++);
            QVERIFY2(shown.startsWith(QStringLiteral("«%1» — ").arg(criterion.rating)), qPrintable(tip));
            for (int more = 1;
                 more < RatingGuidance::CoreLines && lines.value(at).startsWith(QStringLiteral("    "));
                 ++more)
                shown += QLatin1Char(' ') + lines.value(at++).trimmed();
            QCOMPARE(shown, QStringLiteral("«%1» — %2").arg(criterion.rating, criterion.core));
        }
        QCOMPARE(lines.mid(at), QStringList{QStringLiteral("Подробнее: «Помощь» → «Как оценивать».")});
        for (const QString& line : lines)
            QVERIFY2(line.size() < RatingGuidance::PlainTextColumns, qPrintable(line));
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
        QCOMPARE(QToolTip::text(), RatingGuidance::toolTip());
        QWidget* tip = visibleToolTip();
        QVERIFY(tip);
        QVERIFY2(tip->width() <= 560, qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestRatingGuidance)
#include "tst_ratingguidance.moc"
