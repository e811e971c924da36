// Native helpers of make test-windows (tests/windows/run-windows-tests.sh), which runs the
// Linux and the Windows build on the same files and compares what they make.
//
//   windowsfixtures files <Template.dat> <folder>   writes the assessment files into folder and
//                                                   prints their names, sound ones first
//   windowsfixtures samepixels <a.png> <b.png>      exit status 0 when both hold the same pixels
#include "badassessmentfiles.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <exception>

namespace {

// A profile, every skill rated by a rule of its own, the first question answered «Да», and
// comments in Cyrillic with quotes, semicolons and a second line (kept with CR LF, as the
// program keeps them).
void answer(const QString& path, const QString& child, int seed)
{
    QStringList statements = {
        QStringLiteral("BEGIN"),
        QStringLiteral("DELETE FROM Profile"),
        QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                       "AsName, AsBirthday) VALUES ('Смирнова', 'Ольга', 'Ивановна', '14.09.2026', ?, "
                       "'Петя', '05.03.2017')"),
        QStringLiteral("UPDATE User SET Value = (rowid * 7 + ?) % 3"),
        QStringLiteral("UPDATE Yes SET State = 1 WHERE rowid = 1"),
        QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = 1"),
        QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = 40"),
        QStringLiteral("COMMIT")};
    const QList<QVariantList> values = {
        {},
        {},
        {child},
        {seed},
        {},
        {QStringLiteral("Говорит «мама»; тянется к \"игрушке\"\r\nвторая строка")},
        {QStringLiteral("Комментарий для ") + child},
        {}};
    TestDb::execAll(path, statements, values);
}

int writeFiles(const QString& templatePath, const QDir& folder)
{
    const auto copyTemplate = [&](const QString& name) {
        const QString path = folder.filePath(name);
        QFile::remove(path);
        if (!QFile::copy(templatePath, path))
            throw std::runtime_error("cannot copy the template");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    answer(copyTemplate(QStringLiteral("Петров Петя.tlv")), QStringLiteral("Петров"), 0);
    answer(copyTemplate(QStringLiteral("sidorov.tlv")), QStringLiteral("Сидоров"), 2);
    copyTemplate(QStringLiteral("blank.tlv"));
    std::printf("Петров Петя.tlv\nsidorov.tlv\nblank.tlv\n");
    for (const BadAssessmentFiles::Damage& damage : BadAssessmentFiles::all()) {
        const QString name = QStringLiteral("bad-%1.tlv").arg(BadAssessmentFiles::fileStem(damage));
        damage.apply(copyTemplate(name));
        std::printf("%s\n", name.toUtf8().constData());
    }
    return 0;
}

int samePixels(const QString& first, const QString& second)
{
    // The report sheet is 7016 x 4961 pixels, above Qt's default limit.
    QImageReader::setAllocationLimit(0);
    const QImage a = QImage(first).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(second).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", (a.isNull() ? first : second).toUtf8().constData());
        return 1;
    }
    if (a.size() != b.size()) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(), b.height());
        return 1;
    }
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += rowA[x] != rowB[x];
    }
    if (differing > 0) {
        std::fprintf(stderr, "%lld of %lld pixels differ\n", static_cast<long long>(differing),
                     static_cast<long long>(a.width()) * a.height());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    try {
        if (arguments.size() == 4 && arguments.at(1) == QLatin1String("files"))
            return writeFiles(arguments.at(2), QDir(arguments.at(3)));
        if (arguments.size() == 4 && arguments.at(1) == QLatin1String("samepixels"))
            return samePixels(arguments.at(2), arguments.at(3));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "windowsfixtures: %s\n", error.what());
        return 1;
    }
    std::fputs("usage: windowsfixtures files <Template.dat> <folder> | samepixels <a.png> <b.png>\n", stderr);
    return 2;
}
