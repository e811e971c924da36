#include "screenlayout.h"

#include "filechoicescreen.h"
#include "profilescreen.h"
#include "questionscreen.h"
#include "rememberedplaces.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <initializer_list>

namespace {

// Screen panels remember the margins they are laid out with and the size they were designed at.
const char* const MarginProperty = "talvenorMargin";
const char* const DesignSizeProperty = "talvenorDesignSize";

} // namespace

void ScreenLayout::prepareScreen(QWidget* panel)
{
    panel->setProperty(MarginProperty, 0);
    panel->setProperty(DesignSizeProperty, panel->size());
    panel->hide();
}

void ScreenLayout::setMargin(QWidget* panel, int margin)
{
    panel->setProperty(MarginProperty, margin);
}

ScreenLayout::ScreenLayout(QMainWindow& window, QWidget& client, FileChoiceScreen& fileChoice,
                           ProfileScreen& profile, QuestionScreen& questions, RememberedPlaces& places)
    : m_window(window), m_client(client), m_fileChoice(fileChoice), m_profile(profile),
      m_questions(questions), m_places(places)
{
    for (QWidget* panel : std::initializer_list<QWidget*>{&m_fileChoice, &m_profile, &m_questions})
        prepareScreen(panel);
}

void ScreenLayout::CenterMatrixChoice()
{
    const int left = (m_client.width() - m_fileChoice.width()) / 2;
    const int top = (m_client.height() - m_fileChoice.height()) / 2;
    m_fileChoice.move(left, top);
    m_fileChoice.show();
}

void ScreenLayout::ApplyLayoutRule()
{
    QWidget* const questions = &m_questions;
    QSize natural;
    QSize smallest;
    bool any = false;
    for (QWidget* panel : std::initializer_list<QWidget*>{&m_fileChoice, &m_profile, questions}) {
        // The question screen put away behind a new file's profile keeps its room.
        if (panel->isHidden() && !(panel == questions && m_questionsBehindProfile))
            continue;
        const int margin = panel->property(MarginProperty).toInt();
        const QSize design = panel->property(DesignSizeProperty).toSize();
        const QSize frame(2 * margin, 2 * margin);
        panel->move(margin, margin);
        natural = natural.expandedTo(design + frame);
        smallest = smallest.expandedTo((panel == questions ? QuestionScreen::SmallestSize : design) + frame);
        any = true;
    }
    if (!any)
        return;
    // The profile screen lies above the question screen when both are visible: it is
    // the one waiting for input.
    m_profile.raise();
    const int menuHeight = BarsHeight();
    const bool questionWindow = !m_questions.isHidden() || m_questionsBehindProfile;
    AllowMaximise(questionWindow);
    if (!questionWindow) {
        m_questionScreenSized = false;
        m_client.setFixedSize(natural);
        m_window.setFixedSize(natural.width(), natural.height() + menuHeight);
        return;
    }

    m_client.setMinimumSize(smallest);
    m_client.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window.setMinimumSize(smallest.width(), smallest.height() + menuHeight);
    m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!m_questionScreenSized) {
        // The first size is the rule's, as far as the screen has room for it; a later switch
        // keeps the size the assessor gave the window.
        m_questionScreenSized = true;
        QSize clientSize = natural.boundedTo(RoomOnScreen()).expandedTo(smallest);
        // The size the assessor left the question screen at in an earlier run, as far as the
        // screen has room for it.
        m_rememberedPlace = m_places.questionWindow();
        if (m_rememberedPlace.isValid())
            clientSize = (m_rememberedPlace.size() - QSize(0, menuHeight))
                             .boundedTo(RoomOnScreen())
                             .expandedTo(smallest);
        m_client.resize(clientSize);
        m_window.resize(clientSize.width(), clientSize.height() + menuHeight);
    }
    FitQuestionScreen();
}

void ScreenLayout::AllowMaximise(bool allowed)
{
    Qt::WindowFlags flags = m_window.windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, allowed);
    if (flags == m_window.windowFlags())
        return;
    // Told to the window system directly: setWindowFlags() would hide the window and show it
    // again, and showing runs the show step.
    m_window.overrideWindowFlags(flags);
    if (QWindow* handle = m_window.windowHandle())
        handle->setFlags(flags);
}

QSize ScreenLayout::RoomOnScreen() const
{
    const QScreen* current = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!current)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // The frame is known once the window is on screen; before that it counts as nothing.
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    return current->availableGeometry().size() - frame - QSize(0, BarsHeight());
}

int ScreenLayout::BarsHeight() const
{
    return m_window.menuBar()->sizeHint().height() + m_window.statusBar()->sizeHint().height();
}

void ScreenLayout::FitQuestionScreen()
{
    if (!m_questionScreenSized)
        return;
    const int margin = m_questions.property(MarginProperty).toInt();
    m_questions.resize(m_client.size() - QSize(2 * margin, 2 * margin));
    m_questions.LayOutQuestionScreen();
}

void ScreenLayout::CenterOnDesktop()
{
    const QScreen* current = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!current || m_window.isMaximized() || m_window.isFullScreen())
        return;
    if (m_questionScreenSized) {
        const QSize size = m_window.size();
        const QSize fitted =
            size.boundedTo(size - m_client.size() + RoomOnScreen()).expandedTo(m_window.minimumSize());
        if (fitted != size)
            m_window.resize(fitted);
    }
    // Wholly on the available area (task bars and docks excluded); a window larger than the
    // area starts at its top-left corner, so that its title bar can be reached.
    const QRect area = current->availableGeometry();
    QRect frame = m_window.frameGeometry();
    frame.moveCenter(area.center());
    // The question screen goes back where the assessor left it, once per run.
    if (m_questionScreenSized && m_rememberedPlace.isValid()) {
        frame.moveTopLeft(m_rememberedPlace.topLeft());
        m_rememberedPlace = QRect();
    }
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    m_window.move(frame.topLeft());
}

void ScreenLayout::KeepFixedSizeScreensUnmaximised()
{
    const Qt::WindowStates state = m_window.windowState();
    if (!m_questionScreenSized && (state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window.setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

void ScreenLayout::RememberQuestionWindowPlace()
{
    if (!m_questionScreenSized || m_questions.isHidden())
        return;
    const QRect normal = m_window.normalGeometry();
    m_places.rememberQuestionWindow(
        QRect(normal.topLeft() - (m_window.geometry().topLeft() - m_window.pos()), normal.size()));
}

void ScreenLayout::ShowScreen(QWidget* panel)
{
    setMargin(panel, 8);
    panel->show();
    ApplyLayoutRule();
}

void ScreenLayout::HideScreen(QWidget* panel)
{
    panel->hide();
}
