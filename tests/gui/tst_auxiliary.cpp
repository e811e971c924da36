// The small commands beside the workflow: wheel scrolling of the rating view, the
// About box, the pixels-per-inch notice, the hidden printer setup button and the
// hidden trace box.

#include "appfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>

#include "ratingview.h"
#include "unAbout.h"

namespace {

// The question screen of a new file with a view content far taller than the box, so
// that every wheel step has room to scroll.
void prepareTallView(AppFixture& f, int startValue)
{
    f.startNewAssessment();
    f.ui()
        .widget(QStringLiteral("scrContent"))
        ->resize(f.ui().scrollArea(QStringLiteral("scrBox"))->viewport()->width(), 4000);
    f.ui().scrollArea(QStringLiteral("scrBox"))->verticalScrollBar()->setValue(startValue);
}

enum Spot { Centre, TopLeft, BottomRightPixel, RightEdge, BottomEdge, LeftOfBox, AboveBox };

// Stands for a page of the scroll box in the table of wheel turns.
constexpr int Page = 100000;

QPoint spotOnScreen(const TfrmMain& form, Spot spot)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    const QWidget* area = ui.scrollArea(QStringLiteral("scrBox"))->viewport();
    const int w = area->width();
    const int h = area->height();
    QPoint local;
    switch (spot) {
    case Centre:
        local = {w / 2, h / 2};
        break;
    case TopLeft:
        local = {0, 0};
        break;
    case BottomRightPixel:
        local = {w - 1, h - 1};
        break;
    case RightEdge:
        local = {w, h / 2};
        break;
    case BottomEdge:
        local = {w / 2, h};
        break;
    case LeftOfBox:
        local = {-1, h / 2};
        break;
    case AboveBox:
        local = {w / 2, -1};
        break;
    }
    return area->mapToGlobal(local);
}

} // namespace

class TestAuxiliary : public QObject
{
    Q_OBJECT

private slots:
    // ---- wheel scrolling ------------------------------------------------------------

    void wheelHandler_data()
    {
        QTest::addColumn<int>("linesPerNotch");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("spot");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("scrolled"); // pixels, or Page for the scroll box's page

        // A line is a third of a skill row (24 pixels); a notch scrolls at least one row (72).
        QTest::newRow("3 lines up: one row") << 3 << 120 << int(Centre) << true << -72;
        QTest::newRow("3 lines down: one row") << 3 << -120 << int(Centre) << true << 72;
        QTest::newRow("zero delta scrolls down") << 3 << 0 << int(Centre) << true << 72;
        QTest::newRow("smallest delta, whole setting") << 3 << 1 << int(Centre) << true << -72;
        QTest::newRow("large delta, whole setting") << 3 << -960 << int(Centre) << true << 72;
        QTest::newRow("1 line: still one row") << 1 << 120 << int(Centre) << true << -72;
        QTest::newRow("8 lines") << 8 << -120 << int(Centre) << true << 192;
        QTest::newRow("0 lines: handled, nothing scrolls") << 0 << -120 << int(Centre) << true << 0;
        QTest::newRow("page per notch") << -1 << -120 << int(Centre) << true << int(Page);
        QTest::newRow("page per notch, up") << -1 << 120 << int(Centre) << true << -int(Page);
        QTest::newRow("top-left corner is inside") << 3 << -120 << int(TopLeft) << true << 72;
        QTest::newRow("bottom-right pixel is inside") << 3 << 120 << int(BottomRightPixel) << true << -72;
        QTest::newRow("right edge is outside") << 3 << -120 << int(RightEdge) << false << 0;
        QTest::newRow("bottom edge is outside") << 3 << -120 << int(BottomEdge) << false << 0;
        QTest::newRow("left of the box") << 3 << -120 << int(LeftOfBox) << false << 0;
        QTest::newRow("above the box") << 3 << 120 << int(AboveBox) << false << 0;
        QTest::newRow("outside with 0 lines: not handled") << 0 << -120 << int(RightEdge) << false << 0;
    }

    void wheelHandler()
    {
        QFETCH(int, linesPerNotch);
        QFETCH(int, delta);
        QFETCH(int, spot);
        QFETCH(bool, handled);
        QFETCH(int, scrolled);
        AppFixture f;
        prepareTallView(f, 400);
        f.platform.wheelLines = linesPerNotch;
        QScrollBar* bar = f.ui().scrollArea(QStringLiteral("scrBox"))->verticalScrollBar();
        QCOMPARE(bar->singleStep(), 24);
        if (std::abs(scrolled) == Page) {
            // A page is what the scroll box shows at once.
            QCOMPARE(bar->pageStep(), f.ui().scrollArea(QStringLiteral("scrBox"))->viewport()->height());
            scrolled = scrolled > 0 ? bar->pageStep() : -bar->pageStep();
        }

        QCOMPARE(f.ui()
                     .find<RatingView>(QStringLiteral("scrBox"))
                     ->scrBoxMouseWheel(delta, spotOnScreen(*f.form, Spot(spot))),
                 handled);
        QCOMPARE(bar->value(), 400 + scrolled);
        QVERIFY(f.platform.messages.isEmpty());
    }

    void wheelOverTheViewScrollsIt_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("skill text") << "label";
        QTest::newRow("rating selector") << "selector";
        QTest::newRow("comment box") << "comment";
        QTest::newRow("empty part of the view") << "content";
    }

    // A wheel turn over any part of the rating view scrolls the view; it never changes
    // a rating by the way.
    void wheelOverTheViewScrollsIt()
    {
        QFETCH(QString, target);
        AppFixture f;
        const QString file = f.startNewAssessment();
        TfrmMain& form = *f.form;
        const WindowDriver ui(&form);
        ui.click(QStringLiteral("btnYes"));
        QVERIFY2(!ui.FieldHolders().isEmpty(), "question 1 lists no skills");
        // Building the view opens no drop-down list: one would take the next wheel turn.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        ui.widget(QStringLiteral("scrContent"))
            ->resize(ui.scrollArea(QStringLiteral("scrBox"))->viewport()->width(), 4000);
        QScrollBar* bar = ui.scrollArea(QStringLiteral("scrBox"))->verticalScrollBar();
        bar->setValue(0);

        const TFieldHolder holder = ui.FieldHolders().first();
        QComboBox* selector = holder.Skills.first().cbxSkills.first();
        const int rowId = holder.Skills.first().RowIDs.first();
        QWidget* receiver = nullptr;
        if (target == QLatin1String("label"))
            receiver = holder.Skills.first().lblSkills.first();
        else if (target == QLatin1String("selector"))
            receiver = selector->lineEdit() ? static_cast<QWidget*>(selector->lineEdit()) : selector;
        else if (target == QLatin1String("comment"))
            receiver = holder.memComment->viewport();
        else
            receiver = ui.widget(QStringLiteral("scrContent"));
        // The point under the pointer, scrolled into view first.
        const QPoint local = target == QLatin1String("content")
                                 ? QPoint(2, ui.FieldHolders().last().Panel->geometry().bottom() + 3)
                                 : receiver->rect().center();
        const QPoint inContent = receiver->mapTo(ui.widget(QStringLiteral("scrContent")), local);
        ui.scrollArea(QStringLiteral("scrBox"))->ensureVisible(inContent.x(), inContent.y(), 0, 60);
        const int start = bar->value();
        QVERIFY(start + 72 <= bar->maximum());
        const QPoint global = receiver->mapToGlobal(local);
        QVERIFY(ui.scrollArea(QStringLiteral("scrBox"))
                    ->viewport()
                    ->rect()
                    .contains(ui.scrollArea(QStringLiteral("scrBox"))->viewport()->mapFromGlobal(global)));

        // Delivered as the system delivers it: to the widget under the pointer, passed up
        // to its parents while nobody takes it.
        QWheelEvent wheel(QPointF(local), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // (sendEvent would mark it synthetic, and synthetic wheel events are not passed up.)
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(receiver, &wheel);
        // One skill row for the usual three lines per notch.
        QCOMPARE(bar->value(), start + 72);
        // Still the rating never set that a new file holds.
        QCOMPARE(selector->currentIndex(), -1);
        QCOMPARE(
            TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId}).toInt(),
            0);
    }

    // ---- the About box ----------------------------------------------------------------

    void aboutBoxAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightAligned");
        QTest::newRow("lblProgram") << "lblProgram" << QRect(8, 8, 80, 36) << "Program:" << true;
        QTest::newRow("lblProgramName") << "lblProgramName" << QRect(94, 8, 139, 36) << "Talvenor" << false;
        QTest::newRow("lblVersion") << "lblVersion" << QRect(8, 50, 80, 36) << "Version:" << true;
        QTest::newRow("lblProgramVersion")
            << "lblProgramVersion" << QRect(94, 50, 139, 36) << "3.1.0a" << false;
    }

    void aboutBoxAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, rightAligned);
        AppFixture f;
        f.show();
        TfrmAbout* about = f.ui().find<TfrmAbout>(QStringLiteral("frmAbout"));
        QVERIFY(about);
        QVERIFY(!about->isVisible());
        about->show();
        auto* label = about->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        QCOMPARE(bool(label->alignment() & Qt::AlignRight), rightAligned);
        QVERIFY(label->alignment() & Qt::AlignVCenter);
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
        about->close();
    }

    void aboutBoxShowsTheSameAtEveryOpening()
    {
        AppFixture f;
        f.show();
        TfrmAbout* about = f.ui().find<TfrmAbout>(QStringLiteral("frmAbout"));
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(about->minimumSize(), QSize(249, 185));
        QCOMPARE(about->maximumSize(), QSize(249, 185));
        QCOMPARE(about->parentWidget(), f.form.get());

        for (int opening = 0; opening < 2; ++opening) {
            about->setWindowTitle(QString());
            about->findChild<QLabel*>(QStringLiteral("lblProgramName"))->setText(QStringLiteral("stale"));
            about->findChild<QLabel*>(QStringLiteral("lblProgramVersion"))->setText(QStringLiteral("stale"));
            about->show();
            QCOMPARE(about->windowTitle(), QStringLiteral("О программе"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblProgramName"))->text(),
                     QStringLiteral("Talvenor"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblProgramVersion"))->text(),
                     QStringLiteral("3.1.0a"));
            about->close();
            QVERIFY(!about->isVisible());
        }
        QVERIFY(f.platform.messages.isEmpty());
    }

    // Centred over the main window the first time; moved by the user, it opens again
    // where it last stood.
    void aboutBoxKeepsWhereItWasMoved()
    {
        AppFixture f;
        f.show();
        TfrmAbout* about = f.ui().find<TfrmAbout>(QStringLiteral("frmAbout"));
        about->show();
        const QPoint offset = about->frameGeometry().center() - f.form->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));

        // Moved as the window system moves it, not by the program.
        const QPoint moved = about->geometry().topLeft() + QPoint(37, 23);
        about->windowHandle()->setPosition(moved);
        QTRY_COMPARE(about->geometry().topLeft(), moved);
        about->close();
        about->show();
        QCOMPARE(about->geometry().topLeft(), moved);
        about->close();
    }

    // ---- pixels per inch ----------------------------------------------------------------

    void ppiNotice_data()
    {
        QTest::addColumn<int>("ppi");
        QTest::newRow("96") << 96;
        QTest::newRow("144") << 144;
    }

    void ppiNotice()
    {
        QFETCH(int, ppi);
        AppFixture f;
        f.show();
        f.platform.ppi = ppi;
        f.ui().choose(QStringLiteral("mnuHelpGetPPI"));
        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message notice = f.platform.messages.first();
        QCOMPARE(notice.text, QStringLiteral("PPI: %1").arg(ppi));
        QCOMPARE(notice.caption, QStringLiteral("Info"));
        QCOMPARE(notice.icon, Platform::Icon::Information);
    }

    // ---- the hidden button and the trace box ------------------------------------------

    void debugButtonOpensPrinterSetup()
    {
        AppFixture f;
        f.startNewAssessment();
        QVERIFY(f.ui().button(QStringLiteral("btnDebug"))->isHidden());
        f.ui().click(QStringLiteral("btnDebug"));
        QCOMPARE(f.platform.printerSetups, 1);
        QVERIFY(f.platform.messages.isEmpty());
    }

    void traceBoxCollectsLinesAndStaysHidden()
    {
        AppFixture f;
        f.show();
        const WindowDriver ui(f.form.get());
        QPlainTextEdit* box = ui.plainText(QStringLiteral("memLog"));
        QVERIFY(box->isReadOnly());

        // The steps of the work append to it; screen changes neither clear nor show it.
        f.create(QStringLiteral("child.tlv"));
        f.fillProfile();
        ui.click(QStringLiteral("btnNextToMain"));
        const int lines = box->blockCount();
        ui.click(QStringLiteral("btnYes"));
        ui.pickRating(ui.selectors().first(), 2);
        ui.click(QStringLiteral("btnNext"));
        QVERIFY(ui.widget(QStringLiteral("pnlMain"))->isVisible());
        QVERIFY(!box->isVisible());
        QVERIFY(box->blockCount() > lines);
    }
};

QTEST_MAIN(TestAuxiliary)
#include "tst_auxiliary.moc"
