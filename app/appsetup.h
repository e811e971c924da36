#pragma once

#include <QString>

class QCoreApplication;
class QGuiApplication;

// Loads Qt's own Russian texts (file, print and message dialogs, standard buttons) so that
// they speak the language of the rest of the program. Looked for in Qt's translations folder,
// then in translations/ beside the executable and beside it, where a Windows deployment puts
// them. False when none was found; the dialogs then stay in English and nothing else changes.
bool loadQtTranslations(QCoreApplication& app, const QString& exeDir);

// Everything set on the application before its first window: Qt's Russian texts, the
// window icon, and the desktop entry the window belongs to (Wayland shows its icon and name).
void prepareApplication(QGuiApplication& app, const QString& exeDir);
