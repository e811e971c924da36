#pragma once

#include <QRect>
#include <QSize>

class FileChoiceScreen;
class ProfileScreen;
class QMainWindow;
class QuestionScreen;
class QWidget;
class RememberedPlaces;

// Where the three screens stand in the window's client area and how large and where the window is
// around them. The file choice and profile screens keep the size they were designed at; the
// question screen starts at its size and can then be enlarged, maximised and, on a small screen,
// made smaller, and its place is kept between runs.
class ScreenLayout
{
public:
    // The room a screen keeps free around it in the client area.
    static void setMargin(QWidget* panel, int margin);

    // Each screen starts hidden, without margins, at its design size: the size it has when made.
    // places: where the question screen stood when the program last closed.
    ScreenLayout(QMainWindow& window, QWidget& client, FileChoiceScreen& fileChoice, ProfileScreen& profile,
                 QuestionScreen& questions, RememberedPlaces& places);

    void CenterMatrixChoice();
    // The layout rule: the client area wraps the visible panels with their margins. The
    // question screen starts at that size and can then be enlarged, maximised and, on a small
    // screen, made smaller; the other screens keep their size.
    void ApplyLayoutRule();
    // Centres the window on the available area of its screen, wholly on it: a question screen
    // larger than the area is made smaller first.
    void CenterOnDesktop();
    void ShowScreen(QWidget* panel);
    void HideScreen(QWidget* panel);
    // The question screen follows the client area once the window has its size.
    void FitQuestionScreen();

    // After a change of the window's state: the file choice and profile screens keep their size
    // even where the window system maximises a window that offers no maximise button.
    void KeepFixedSizeScreensUnmaximised();
    // The program closes: the question screen's place, when it is on screen, is kept for the
    // next run.
    void RememberQuestionWindowPlace();
    // The question screen put away behind the profile of another file keeps the window's size
    // and shows again once that profile is stored.
    void SetQuestionsBehindProfile(bool behind) { m_questionsBehindProfile = behind; }

private:
    static void prepareScreen(QWidget* panel);
    QSize RoomOnScreen() const;
    // The menu bar and the status line above and below the client area.
    int BarsHeight() const;
    void AllowMaximise(bool allowed);

    QMainWindow& m_window;
    QWidget& m_client;
    FileChoiceScreen& m_fileChoice;
    ProfileScreen& m_profile;
    QuestionScreen& m_questions;
    RememberedPlaces& m_places;

    // Set while the question screen is visible: the window then has a size of its own that
    // later screen switches keep.
    bool m_questionScreenSized = false;
    bool m_questionsBehindProfile = false;
    // Where the question screen stood when the program last closed (window position and size
    // without the frame); used for its first showing, then emptied.
    QRect m_rememberedPlace;
};
