// What a screen reader announces: every rating selector by the skill it rates, every comment
// box by its field's code and caption as the report prints them, every profile editor by its
// label. Checked through Qt's accessibility interfaces, which is what assistive tools read.
#include "dateeditor.h"
#include "reportfields.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

QString announcedName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The names of what labels the widget, as the accessibility interfaces relate them.
QStringList labelledBy(QWidget* widget)
{
    QStringList names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return names;
    for (const auto& relation : accessible->relations(QAccessible::Label))
        names.append(relation.first->text(QAccessible::Name));
    return names;
}

} // namespace

class TestAccessible : public WindowTestCase
{
    Q_OBJECT

private slots:
    void selectorsAreNamedByTheirSkills_data();
    void selectorsAreNamedByTheirSkills();
    void selectorsAnnounceTheirRating_data();
    void selectorsAnnounceTheirRating();
    void commentBoxesAreNamedByTheirFields_data();
    void commentBoxesAreNamedByTheirFields();
    void profileEditorsAreNamedByTheirLabels_data();
    void profileEditorsAreNamedByTheirLabels();
};

void TestAccessible::selectorsAreNamedByTheirSkills_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("design's view") << false;
    QTest::newRow("compact list") << true;
}

void TestAccessible::selectorsAreNamedByTheirSkills()
{
    QFETCH(bool, compact);
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1, QStringLiteral("Напрягается всем телом"))
        .skill(QStringLiteral("1"), 1, 2, QStringLiteral("Плачет или хнычет"))
        .skill(QStringLiteral("1"), 2, 4, QStringLiteral("Отводит взгляд"), 40)
        // No rating row: shown, and named all the same.
        .skill(QStringLiteral("1"), 2, 4, QStringLiteral("Говорит «не надо»"), 41);
    q.withoutUser.insert(41);
    start(q);
    app->ui().useCompactView(compact);
    q.writeLaterValues(file);
    // Answered yes only now, so that the view shows the file without the row.
    app->ui().click(QStringLiteral("btnYes"));

    // Where the platform takes a combo box's name from the widget (Windows) it is the skill;
    // where it takes the name from the label that labels it (Linux), that label is the skill's.
    // A row of the compact list shows its skill itself: no other label names it.
    QStringList names;
    for (const int rowId : {1, 2, 40, 41}) {
        QWidget* control = app->ui().ratingControlOf(rowId);
        QVERIFY(control);
        names.append(announcedName(control));
        QCOMPARE(labelledBy(control), compact ? QStringList() : QStringList{control->accessibleName()});
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("Напрягается всем телом"), QStringLiteral("Плачет или хнычет"),
                          QStringLiteral("Отводит взгляд"), QStringLiteral("Говорит «не надо»")}));
}

void TestAccessible::selectorsAnnounceTheirRating_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("value");
    for (const bool compact : {false, true}) {
        const QString view = compact ? QStringLiteral("compact, ") : QStringLiteral("design, ");
        QTest::newRow(qPrintable(view + QStringLiteral("never rated")))
            << compact << -1 << QStringLiteral("не оценено");
        QTest::newRow(qPrintable(view + QStringLiteral("Не используется")))
            << compact << 0 << QStringLiteral("Не используется");
        QTest::newRow(qPrintable(view + QStringLiteral("Усвоено")))
            << compact << 2 << QStringLiteral("Усвоено");
    }
}

// A selector is announced by its skill whatever it shows, its rating is its value, and the
// guidance is no description read out at every control.
void TestAccessible::selectorsAnnounceTheirRating()
{
    QFETCH(bool, compact);
    QFETCH(int, rating);
    QFETCH(QString, value);
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1, QStringLiteral("Напрягается всем телом"))
        .skill(QStringLiteral("1"), 1, 2, QStringLiteral("Плачет или хнычет"));
    // Both never rated.
    q.storedValues.insert(1, QVariant());
    q.storedValues.insert(2, QVariant());
    start(q);
    app->ui().useCompactView(compact);
    app->ui().click(QStringLiteral("btnYes"));
    QWidget* selector = app->ui().ratingControlOf(1);
    QVERIFY(selector);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(selector);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("не оценено"));

    if (rating >= 0)
        app->ui().rate(1, rating);

    // The same interface follows the selector.
    QCOMPARE(QAccessible::queryAccessibleInterface(selector), accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Напрягается всем телом"));
    QCOMPARE(accessible->text(QAccessible::Value), value);
    QVERIFY2(accessible->text(QAccessible::Description).isEmpty(),
             qPrintable(accessible->text(QAccessible::Description)));
    QVERIFY(!selector->toolTip().isEmpty());
    QVERIFY(accessible->text(QAccessible::Help).isEmpty());
    // The other selector, never rated, is still named by its own skill.
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(app->ui().ratingControlOf(2));
    QCOMPARE(other->text(QAccessible::Name), QStringLiteral("Плачет или хнычет"));
    QCOMPARE(other->text(QAccessible::Value), QStringLiteral("не оценено"));
}

void TestAccessible::commentBoxesAreNamedByTheirFields_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("first field") << false << 1 << QStringLiteral("A1 Выражение дискомфорта");
    QTest::newRow("level 2") << false << 4 << QStringLiteral("B1 Протестует");
    QTest::newRow("last field") << false << 80 << QString();
    QTest::newRow("compact, first field") << true << 1 << QStringLiteral("A1 Выражение дискомфорта");
    QTest::newRow("compact, last field") << true << 80 << QString();
}

void TestAccessible::commentBoxesAreNamedByTheirFields()
{
    QFETCH(bool, compact);
    QFETCH(int, field);
    QFETCH(QString, name);
    if (name.isEmpty()) {
        const ReportCellText text = cellText(field);
        QVERIFY(!text.code.isEmpty() && !text.caption.isEmpty());
        name = text.code + QLatin1Char(' ') + text.caption;
    }
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), field, 1);
    q.answeredYes.insert(QStringLiteral("1"));
    start(q);
    app->ui().useCompactView(compact);
    const QList<QPlainTextEdit*> boxes =
        app->form->findChildren<QPlainTextEdit*>(QStringLiteral("memComment%1").arg(field));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(announcedName(boxes.first()), name);
    // The field's caption is read by the same name.
    if (compact)
        QCOMPARE(announcedName(app->ui().widget(QStringLiteral("capField%1").arg(field))), name);
}

void TestAccessible::profileEditorsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("label");
    QTest::newRow("assessor's surname") << "edResSurname"
                                        << "Фамилия:";
    QTest::newRow("assessor's name") << "edResName"
                                     << "Имя:";
    QTest::newRow("assessor's patronymic") << "edResPatronymic"
                                           << "Отчество:";
    QTest::newRow("date of the assessment") << "dtResearch"
                                            << "Дата:";
    QTest::newRow("child's surname") << "edAsSurname"
                                     << "Фамилия:";
    QTest::newRow("child's name") << "edAsName"
                                  << "Имя:";
    QTest::newRow("birth date") << "dtAsBirthday"
                                << "Рождение:";
}

void TestAccessible::profileEditorsAreNamedByTheirLabels()
{
    QFETCH(QString, editor);
    QFETCH(QString, label);
    app->show();
    auto* widget = app->form->findChild<QWidget*>(editor);
    QVERIFY(widget);
    QLabel* buddyOf = nullptr;
    for (QLabel* candidate : app->ui().widget(QStringLiteral("pnlProfile"))->findChildren<QLabel*>()) {
        if (candidate->buddy() == widget)
            buddyOf = candidate;
    }
    QVERIFY2(buddyOf, "no label has the editor as its buddy");
    QCOMPARE(buddyOf->text(), label);
    // The label sits in the editor's own group and row.
    QCOMPARE(buddyOf->parentWidget(), widget->parentWidget());
    QCOMPARE(buddyOf->y(), widget->y());
    QCOMPARE(announcedName(widget), label);
    // Labelled by its row's label and by its group's title, which tells the assessor's
    // surname from the child's.
    auto* group = qobject_cast<QGroupBox*>(widget->parentWidget());
    QVERIFY(group);
    QStringList labels = labelledBy(widget);
    labels.sort();
    QStringList expected{label, group->title()};
    expected.sort();
    QCOMPARE(labels, expected);
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
