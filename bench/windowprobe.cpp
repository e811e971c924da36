// Loaded into a window program by the window benchmark (LD_PRELOAD) and nowhere else: the
// program itself carries nothing for it. Once the application object exists, it watches every
// paint and writes to standard output, as "probe <mark> <monotonic ns> <processor ns>", the
// moment each screen it waits for has first been painted and the event loop is free again (the
// benchmark reads the same monotonic clock; the processor time is the whole process's so far).
// It works the window as an assessor does: a file dropped onto the window, «Далее»,
// «Следующий» and «Предыдущий», each pressed by its object name once the screen before it is
// on show.
//
// TALVENOR_PROBE=minimal   the first painted top-level window ends the run ("shown").
// TALVENOR_PROBE=window    the talvenor steps: "choice" (file choice screen painted), "open"
//                          (the file dropped) and "profile", "next" and "question" (the first
//                          skill label of question 1, TALVENOR_PROBE_FIRST, painted), then
//                          TALVENOR_PROBE_MOVES moves, each "move" and "moved" (the first skill
//                          label of the question moved to, TALVENOR_PROBE_SECOND or _FIRST).
// TALVENOR_PROBE_FILE      the assessment file to drop onto the window.
//
// A dialog that appears (a refusal, a question) ends the run with its text and status 3: the
// benchmark's steps never ask anything, so a dialog means its files or the program changed. So
// does a screen that is not painted within 30 seconds of the step before it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

qint64 nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void writeLine(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.constData() + done, size_t(text.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

// The mark, the monotonic clock and the processor time the process has used so far.
void note(const char* mark)
{
    const qint64 processor = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    writeLine(QByteArray("probe ") + mark + ' ' + QByteArray::number(nanoseconds(CLOCK_MONOTONIC)) + ' ' +
              QByteArray::number(processor));
}

[[noreturn]] void fail(const QString& why)
{
    writeLine(QByteArray("probe failed ") + why.simplified().toUtf8());
    std::_Exit(3);
}

class Probe : public QObject
{
public:
    explicit Probe(bool minimal) : m_minimal(minimal)
    {
        m_file = qEnvironmentVariable("TALVENOR_PROBE_FILE");
        m_first = qEnvironmentVariable("TALVENOR_PROBE_FIRST");
        m_second = qEnvironmentVariable("TALVENOR_PROBE_SECOND", m_first);
        m_moves = qEnvironmentVariableIntValue("TALVENOR_PROBE_MOVES");
        m_waitFor = m_minimal ? QString() : QStringLiteral("pnlMatrixChoice");
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(30000);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("%1 was not painted within 30 s")
                     .arg(m_minimal ? QStringLiteral("the window") : m_waitFor));
        });
        m_watchdog.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(widget))
            failOnDialog(widget);
        if (event->type() != QEvent::Paint || m_pending)
            return false;
        const bool awaited = m_minimal ? widget->isWindow() : widget->objectName() == m_waitFor;
        if (awaited) {
            // Noted once the whole paint is done and the event loop is free again.
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                step();
            });
        }
        return false;
    }

private:
    void failOnDialog(QWidget* dialog)
    {
        QStringList texts{dialog->windowTitle()};
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        fail(QStringLiteral("a dialog appeared: ") + texts.join(QStringLiteral(" | ")));
    }

    QWidget* mainWindow() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("frmMain"))
                return widget;
        }
        fail(QStringLiteral("no main window"));
    }

    void press(const char* name)
    {
        auto* button = mainWindow()->findChild<QAbstractButton*>(QLatin1String(name));
        if (!button || !button->isEnabled() || !button->isVisible())
            fail(QStringLiteral("the button %1 is missing, hidden or disabled").arg(QLatin1String(name)));
        button->click();
    }

    void step()
    {
        m_watchdog.start();
        if (m_minimal) {
            note("shown");
            QCoreApplication::exit(0);
            return;
        }
        switch (m_stage++) {
        case 0: {
            note("choice");
            // As a file dropped from a file manager onto the window.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(m_file)});
            QWidget* window = mainWindow();
            QDropEvent drop(QPointF(window->width() / 2.0, window->height() / 2.0), Qt::CopyAction, &data,
                            Qt::LeftButton, Qt::NoModifier);
            note("open");
            // Handed to the window as a drag from another program ends: Qt's own delivery only
            // passes on drops of a drag it runs itself.
            static_cast<QObject*>(window)->event(&drop);
            m_waitFor = QStringLiteral("pnlProfile");
            break;
        }
        case 1:
            note("profile");
            note("next");
            press("btnNextToMain");
            m_waitFor = m_first;
            break;
        default:
            note(m_stage == 3 ? "question" : "moved");
            if (m_done == m_moves) {
                QCoreApplication::exit(0);
                return;
            }
            // There and back: question 1 to question 2, then back to question 1.
            note("move");
            const bool forward = m_done % 2 == 0;
            ++m_done;
            press(forward ? "btnNext" : "btnPrevious");
            m_waitFor = forward ? m_second : m_first;
            break;
        }
    }

    bool m_minimal = false;
    bool m_pending = false;
    int m_stage = 0;
    int m_moves = 0;
    int m_done = 0;
    QString m_file;
    QString m_first;
    QString m_second;
    QString m_waitFor;
    QTimer m_watchdog;
};

// Called as the application object is made, before the program shows anything.
void installProbe()
{
    const QByteArray mode = qgetenv("TALVENOR_PROBE");
    if (mode != "minimal" && mode != "window")
        return;
    auto* probe = new Probe(mode == "minimal");
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
