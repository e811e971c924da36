/*
 * Writes one output file through a temporary file in the target's folder. open() checks the target
 * and creates the temporary file, the caller writes through device(), and commit() flushes and
 * closes it before giving it its final name. m_device and m_writtenPath track the unfinished file;
 * discard() drops both, and runs on reopening, on a failed commit and on destruction. The
 * functions in Files wrap that sequence for whole byte arrays and for copies.
 */
#include "outputfile.h"

#include "fileidentity.h"
#include "filereasons.h"
#include "nativefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// The largest name in bytes most file systems take.
constexpr qsizetype MaxNameBytes = 255;

// The first bytes of every SQLite database: assessment files and the program's data files.
bool isDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The explicit length of 16 takes in the terminating zero, which is part of the signature. A
    // file with fewer bytes gives a shorter array and does not match.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString temporaryNameBeside(const QString& path)
{
    // Zero-padded to 16 hex digits, so the value 255 gives ".talvenor-00000000000000ff.tmp".
    const QString name = QStringLiteral(".talvenor-%1.tmp")
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    // The same folder keeps the later rename within one directory.
    return QFileInfo(path).dir().filePath(name);
}

// Returns false in every case, so that a caller can store the sentence and return in one
// statement.
bool fail(QString* reason, const QString& sentence)
{
    if (reason)
        *reason = sentence;
    return false;
}

} // namespace

OutputFile::OutputFile(const QString& path, Mode mode, const QStringList& keep)
    : m_path(path), m_mode(mode), m_keep(keep)
{
}

OutputFile::~OutputFile()
{
    discard();
}

// Returns true when replacing is refused, hence the negated fail() calls. The order of the checks
// matters, because QFileInfo answers exists(), isFile() and isDir() for a link's target.
bool OutputFile::refuseReplacing(QString* reason) const
{
    const QFileInfo entry(m_path);
    // What lies behind a link must not be an input or a record either: the user meant it.
    if (entry.exists() && (Files::isOneOf(m_path, m_keep) || (entry.isFile() && isDatabase(m_path))))
        return !fail(reason, FileReasons::wouldReplaceRecord(m_path));
    // Must come before the folder check, since a link to a folder also counts as a folder there. A
    // dangling link gets here too, as exists() is false for it.
    if (entry.isSymLink())
        return false; // the link itself is replaced
    if (entry.isDir())
        return !fail(reason, FileReasons::isFolder(m_path));
    if (entry.exists() && !entry.isFile())
        return !fail(reason, FileReasons::notAFile(m_path));
    // One write bit of the three is enough: mode 0444 is refused, 0644 passes.
    if (entry.isFile() && !(entry.permissions() &
                            (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        return !fail(reason, FileReasons::readOnly(m_path));
    return false;
}

bool OutputFile::open(QString* reason)
{
    // Reopening the same object first removes the temporary file of an unfinished attempt.
    discard();
    m_lastFault = {};
    const auto failWith = [this, reason](const NativeFile::Result& result) {
        m_lastFault = result;
        return fail(reason, FileReasons::ofFault(m_path, result));
    };
    if (m_path.isEmpty()) {
        m_lastFault = {NativeFile::Fault::Other, {}};
        return fail(reason, FileReasons::noName());
    }
    // Counted in UTF-8 bytes, not characters: 128 Cyrillic letters take 256 bytes and are refused.
    if (QFileInfo(m_path).fileName().toUtf8().size() > MaxNameBytes)
        return failWith({NativeFile::Fault::NameTooLong, {}});
    if (m_mode == Mode::CreateNew) {
        // Refused at once when the name is taken; the commit refuses it again should another
        // writer take it meanwhile.
        const QFileInfo entry(m_path);
        // exists() is false for a dangling link, so the link is asked about separately.
        if (entry.exists() || entry.isSymLink())
            return failWith({NativeFile::Fault::Exists, QString()});
    } else if (refuseReplacing(reason)) {
        // The reason is already set by refuseReplacing(); the fault is Exists whichever check
        // refused.
        m_lastFault = {NativeFile::Fault::Exists, {}};
        return false;
    }
    // Written under a temporary name beside it: a run cut off midway leaves no part of the
    // file under its name.
    // A name another writer took in the meantime is simply tried again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temporary = temporaryNameBeside(m_path);
        const NativeFile::Result created = NativeFile::createExclusive(temporary, m_device);
        if (created.ok()) {
            // Set only once the file has been created here, so discard() never removes a temporary
            // file belonging to another writer.
            m_writtenPath = temporary;
            return true;
        }
        // Only a name clash is worth another random name; other faults end the attempt at once.
        if (created.fault != NativeFile::Fault::Exists)
            return failWith(created);
    }
    return failWith({NativeFile::Fault::Other, QString()});
}

QIODevice& OutputFile::device()
{
    Q_ASSERT(m_device);
    return *m_device;
}

bool OutputFile::commit(QString* reason)
{
    // Also reached by a second commit(), because the first one releases the device.
    if (!m_device) {
        m_lastFault = {NativeFile::Fault::Other, {}};
        return fail(reason, FileReasons::noName());
    }
    // The data goes to the disk before the rename; the other way round, a crash could leave the
    // final name on incomplete data.
    const NativeFile::Result finished = m_device->finish();
    m_device.reset();
    if (!finished.ok()) {
        discard();
        m_lastFault = finished;
        return fail(reason, FileReasons::ofFault(m_path, finished));
    }
    const NativeFile::Result renamed = m_mode == Mode::Replace
                                           ? NativeFile::replaceName(m_writtenPath, m_path)
                                           : NativeFile::publishNew(m_writtenPath, m_path);
    if (!renamed.ok()) {
        discard();
        m_lastFault = renamed;
        return fail(reason, FileReasons::ofFault(m_path, renamed));
    }
    // The temporary name is gone now, so the destructor must have nothing left to remove.
    m_writtenPath.clear();
    NativeFile::syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

NativeFile::Result OutputFile::lastFault() const
{
    return m_lastFault;
}

QString OutputFile::writeFailure() const
{
    // The fault lives in the device, so ask before commit() or discard() releases it; afterwards
    // the result is empty.
    return m_device ? FileReasons::ofFault(m_path, m_device->writeFault()) : QString();
}

void OutputFile::discard()
{
    // The device goes first to close the file, as Windows normally refuses to delete an open one.
    m_device.reset();
    if (!m_writtenPath.isEmpty())
        QFile::remove(m_writtenPath);
    m_writtenPath.clear();
}

namespace Files {

namespace {

bool writeWhole(OutputFile& file, const QByteArray& bytes, QString* reason)
{
    if (!file.open(reason))
        return false;
    if (file.device().write(bytes) != bytes.size()) {
        // The commit reports the write's own fault.
        file.commit(reason);
        return false;
    }
    return file.commit(reason);
}

} // namespace

bool replace(const QString& path, const QByteArray& bytes, QString* reason, const QStringList& keep)
{
    OutputFile file(path, OutputFile::Mode::Replace, keep);
    return writeWhole(file, bytes, reason);
}

bool createNew(const QString& path, const QByteArray& bytes, QString* reason)
{
    OutputFile file(path, OutputFile::Mode::CreateNew);
    return writeWhole(file, bytes, reason);
}

bool copyNew(const QString& source, const QString& destination, QString* reason)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return fail(reason, FileReasons::cannotRead(source, from.errorString()));
    OutputFile file(destination, OutputFile::Mode::CreateNew);
    if (!file.open(reason))
        return false;
    while (!from.atEnd()) {
        // Reading 1 MiB at a time bounds the memory used: a file of 2.5 MiB takes three rounds.
        const QByteArray chunk = from.read(1 << 20);
        // An empty chunk alone is not proof of failure, so the error state decides. Returning here
        // lets the destructor of file remove the partial copy.
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError)
            return fail(reason, FileReasons::cannotRead(source, from.errorString()));
        if (file.device().write(chunk) != chunk.size()) {
            file.commit(reason);
            return false;
        }
    }
    return file.commit(reason);
}

} // namespace Files
