#include "appfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

AppFixture::AppFixture(bool copyContent) : platform(m_dir.path())
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    if (copyContent) {
        // A run as another user (see unprivileged.h) brings its own copies of the data files.
        const QString dataDir =
            qEnvironmentVariable("TALVENOR_TEST_DATA_DIR", QStringLiteral(TALVENOR_BIN_DIR));
        for (const char* name : {"Talvenor.db", "Template.dat"}) {
            const QString source = dataDir + QLatin1Char('/') + QLatin1String(name);
            if (!QFile::copy(source, m_dir.filePath(QLatin1String(name))))
                throw std::runtime_error("cannot copy the shipped data files; build the talvenor_data target");
        }
    }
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
    for (QLineEdit* edit : {form->edResSurname, form->edResName, form->edResPatronymic, form->edAsSurname,
                            form->edAsName})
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

QVariant AppFixture::readValue(const QString& dbPath, const QString& sql, const QVariantList& values)
{
    return withTestConnection(dbPath, [&](QSqlDatabase& db) {
        QVariant result;
        {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& v : values)
                query.addBindValue(v);
            if (!query.exec())
                throw std::runtime_error(query.lastError().text().toStdString());
            if (query.next())
                result = query.value(0);
        }
        return result;
    });
}

void AppFixture::execSql(const QString& dbPath, const QString& sql, const QVariantList& values)
{
    withTestConnection(dbPath, [&](QSqlDatabase& db) {
        {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& v : values)
                query.addBindValue(v);
            if (!query.exec())
                throw std::runtime_error(query.lastError().text().toStdString());
        }
        return 0;
    });
}
