#include "appfixture.h"

#include "questionnairefixture.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <stdexcept>

AppFixture::AppFixture(bool copyContent) : platform(m_dir.path())
{
    if (!m_dir.isValid() || !m_settingsDir.isValid())
        throw std::runtime_error("no temporary folder");
    // Never the settings of the user who runs the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    if (copyContent)
        copyShippedDataFiles(m_dir.path());
    form = std::make_unique<TfrmMain>(platform);
}

AppFixture::~AppFixture()
{
    form.reset();
}

void AppFixture::show()
{
    form->show();
}

void AppFixture::restartWithDateFormat(const QString& format)
{
    form.reset();
    platform.dateFormat = format;
    form = std::make_unique<TfrmMain>(platform);
    show();
}

void AppFixture::restart()
{
    restartWithDateFormat(platform.dateFormat);
}

void AppFixture::create(const QString& fileName)
{
    platform.answerNextFileDialog(QFileInfo(fileName).isAbsolute() ? fileName : path(fileName));
    form->btnCreateMatrixClick();
}

void AppFixture::open(const QString& filePath)
{
    platform.answerNextFileDialog(filePath);
    form->btnOpenMatrixClick();
}

void AppFixture::fillProfile(const QString& text)
{
    for (QLineEdit* edit :
         {form->edResSurname, form->edResName, form->edResPatronymic, form->edAsSurname, form->edAsName})
        edit->setText(text);
}

QString AppFixture::startNewAssessment(const QString& fileName)
{
    show();
    create(fileName);
    fillProfile();
    form->btnNextToMainClick();
    return path(fileName);
}
