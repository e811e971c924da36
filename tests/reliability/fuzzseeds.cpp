// Writes the fuzzer's starting inputs into a folder: a small assessment file of the program's
// shape, with and without a profile, and every damaged file of the test corpus made from it.
//
//   fuzzseeds <folder>
#include "badassessmentfiles.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

// Larger inputs slow every run of the fuzzer down; the megabyte texts are left to the tests.
constexpr qint64 MaxSeedSize = 256 * 1024;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fputs("usage: fuzzseeds <folder>\n", stderr);
        return 1;
    }
    const QDir out(app.arguments().at(1));
    QTemporaryDir work;
    const QString base = work.filePath(QStringLiteral("template.tlv"));
    int written = 0;
    try {
        BadAssessmentFiles::writeSmallTemplate(base);
        QFile::copy(base, out.filePath(QStringLiteral("seed-template")));
        // The damages are made for the empty template, as the tests apply them; the answered
        // file is a seed of its own.
        const QString answered = work.filePath(QStringLiteral("answered.tlv"));
        QFile::copy(base, answered);
        TestDb::execAll(answered,
                        {QStringLiteral("INSERT INTO Profile VALUES ('Петрова', 'Анна', 'Ивановна', "
                                        "'01.02.2024', 'Сидоров', 'Петя', '2019-04-03')"),
                         QStringLiteral("UPDATE User SET Value = rowid % 3"),
                         QStringLiteral("UPDATE Yes SET State = 1 WHERE rowid = 1"),
                         QStringLiteral("UPDATE Fields SET FieldComment = 'поле ' || FieldNum")});
        QFile::copy(answered, out.filePath(QStringLiteral("seed-answered")));
        written = 2;
        int made = 0;
        for (const BadAssessmentFiles::Damage& damage : BadAssessmentFiles::all()) {
            const QString path = work.filePath(QStringLiteral("damaged-%1.tlv").arg(++made));
            QFile::copy(base, path);
            damage.apply(path);
            const QFileInfo info(path);
            if (!info.isFile() || info.size() > MaxSeedSize)
                continue;
            if (QFile::copy(path,
                            out.filePath(QStringLiteral("seed-") + BadAssessmentFiles::fileStem(damage))))
                ++written;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzzseeds: %s\n", error.what());
        return 1;
    }
    std::printf("%d seeds written\n", written);
    return 0;
}
