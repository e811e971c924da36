// libFuzzer target: the bytes of an assessment file from elsewhere go through the program's
// check, and when the check lets the file in, through every read the program makes of such
// a file and a few of its writes. Any failure must come out as the store's error with a
// message; a crash, a sanitizer report or a hang is a finding.
#include "assessmentfilecheck.h"
#include "assessmentstore.h"
#include "profiledates.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString inputPath()
{
    // Every run writes to the file several times; in memory the syncs cost nothing.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/talvenor-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/talvenor-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("input.tlv"));
    return path;
}

void writeInput(const QString& path, const uint8_t* data, size_t size)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
}

void useAsTheProgramDoes(const QString& path)
{
    AssessmentStore store;
    try {
        store.connect(path);
        if (const std::optional<ProfileRow> profile = store.readProfile()) {
            // The check read these dates already: a file it let in must give them back.
            if (!ProfileDates::parse(profile->Research, DateFormat).isValid() ||
                !ProfileDates::parse(profile->AsBirthday, DateFormat).isValid())
                std::abort();
        }
        store.yesState(QStringLiteral("1"));
        for (int rowId = 1; rowId <= 40; ++rowId)
            store.readValue(rowId);
        for (int field = 1; field <= 80; ++field)
            store.readFieldComment(field);
        store.readFieldValues();
        store.setYes(QStringLiteral("1"));
        store.setValue(1, 2);
        store.setFieldComment(1, QStringLiteral("Комментарий"));
        store.setFieldVal(1, 2);
        store.updateProfile(ProfileRow{});
    } catch (const StoreError& error) {
        if (error.message().isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The SQLite driver is a plugin, found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = inputPath();
    writeInput(path, data, size);
    AssessmentFileCheck check(path, DateFormat);
    check.run();
    const QString problem = check.problem();
    if (problem.isEmpty())
        useAsTheProgramDoes(path);
    return 0;
}
