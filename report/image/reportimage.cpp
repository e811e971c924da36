/*
 * Composes the report sheet from a template and two strips and saves it as a PNG, either from
 * encoded images or from artwork decoded in advance. Both ways build a composer over the strip
 * slices; then the calling thread supplies template rows while a second thread paints and encodes
 * them, with a bounded queue in between. saveSheet wraps this and commits the file only after the
 * writer has finished. The encoded way decodes just the strips that the states use, while the
 * prepared way replays stored rows and falls back to the encoded one when the cells differ. PNG
 * errors and lack of memory become ReportImageError with a sentence for the user.
 */
#include "reportimage.h"

#include "filereasons.h"
#include "largebuffer.h"
#include "outputfile.h"
#include "png/pngrowreader.h"
#include "png/pngrowwriter.h"
#include "reportcomposer.h"
#include "rowbatchqueue.h"
#include "stripslices.h"

#include <QDir>
#include <QResource>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

// What a report needs without decoding again. Both strips are sliced whatever the states are, so a
// later report may use either one. It is held as const once built, and writing a report does not
// alter it.
struct PreparedReportArtwork::Decoded
{
    Decoded(const EncodedReportArtwork& artwork, const ReportFieldTable& cells);

    EncodedReportArtwork encoded; // for cells placed otherwise
    int width = 0;
    int height = 0;
    PngColourProfile profile;
    PixelRuns sheet; // the template's RGBA rows
    // Both are filled once the constructor returns; memoryBytes and writeReportImage dereference
    // them without a test.
    std::array<std::optional<StripSlices>, 2> strips;
};

namespace {

// Rows handed from the decoding to the encoding thread at a time, and batches in flight.
constexpr int rowsPerBatch = 32;
// At 32 rows a batch, at most 256 template rows are in flight between the threads, whatever the
// sheet's height.
constexpr int batchesInFlight = 8;

const char* const sheetName = "REPORT";
const char* const stripNames[] = {"PAL1", "PAL2"};

ReportImageError missingImage(const char* name)
{
    return ReportImageError(
        QString("Не найдено встроенное изображение отчета %1: программа собрана не полностью. "
                "Переустановите программу.")
            .arg(QLatin1String(name)));
}

ReportImageError damagedImage(const char* name, const std::exception& error)
{
    return ReportImageError(QString("Встроенное изображение отчета %1 повреждено (%2). "
                                    "Переустановите программу.")
                                .arg(QLatin1String(name), QString::fromUtf8(error.what())));
}

ReportImageError mismatchedImages(const std::exception& error)
{
    return ReportImageError(QString("Встроенные изображения отчета не подходят к таблице клеток "
                                    "(%1). Переустановите программу.")
                                .arg(QString::fromUtf8(error.what())));
}

QByteArray resourceBytes(const char* name)
{
    const QResource resource(QStringLiteral(":/") + QLatin1String(name));
    if (!resource.isValid())
        throw missingImage(name);
    return resource.uncompressedData(); // wraps the embedded bytes when they are stored plain
}

std::unique_ptr<PngRowReader> openImage(const QByteArray& png, const char* name, PngRowReader::Pixels pixels)
{
    // An empty image is reported in the same words as a resource that is not found.
    if (png.isEmpty())
        throw missingImage(name);
    // Opening reads only the chunks ahead of the image data. Damage further on shows in readRows
    // or finish(), where the callers translate it.
    try {
        return std::make_unique<PngRowReader>(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                              std::size_t(png.size()), pixels);
    } catch (const PngError& error) {
        throw damagedImage(name, error);
    }
}

// Decodes a strip to its end, keeping only its cells' slices.
StripSlices sliceStrip(PngRowReader& reader, const ReportFieldTable& fields, const char* name)
{
    constexpr int rowsAtATime = 8;
    StripSlices slices(fields, reader.width(), reader.height());
    std::vector<std::uint8_t> rows(reader.rowBytes() * rowsAtATime);
    try {
        for (int y = 0; y < reader.height(); y += rowsAtATime) {
            // The last group may be smaller: a strip of 474 rows is read as 59 groups of 8 and one
            // of 2.
            const int count = std::min(rowsAtATime, reader.height() - y);
            reader.readRows(rows.data(), reader.rowBytes(), count);
            slices.addRows(rows.data(), reader.rowBytes(), count);
        }
        // Damage behind the last pixel row, such as a wrong checksum, shows only here.
        reader.finish();
    } catch (const PngError& error) {
        throw damagedImage(name, error);
    }
    return slices;
}

// Runs a job on a second thread; join() waits for it and passes on what it threw.
class SecondThread
{
public:
    // The thread writes to this object through this, so the object has to stay where it was built;
    // sliceStrips therefore uses emplace.
    template <class Job>
    explicit SecondThread(Job job)
        : m_thread([this, job]() mutable {
              // An exception that leaves a thread's function ends the program, so it is kept here
              // for join() to rethrow.
              try {
                  job();
              } catch (...) {
                  m_error = std::current_exception();
              }
          })
    {
    }
    // Reached without join() when the owner is unwinding. The job may refer to the owner's locals,
    // so it is waited for, and its own error is dropped in favour of the one already on its way.
    ~SecondThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // To be called once: joining a thread that has already been joined throws std::system_error.
    void join()
    {
        // m_error needs no lock, because it is read only after the thread has ended.
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    // Declared before m_thread, so it is initialised before the thread starts. The other way
    // round, its initialisation could wipe out an error the job had already stored.
    std::exception_ptr m_error;
    std::thread m_thread;
};

using SlicedStrips = std::array<std::optional<StripSlices>, 2>;

// The slices of the strips that used says, on two threads when both are.
SlicedStrips sliceStrips(const ReportFieldTable& fields,
                         std::array<std::unique_ptr<PngRowReader>, 2>& readers,
                         const std::array<bool, 2>& used)
{
    SlicedStrips strips;
    // Declared after strips, so it is destroyed first: if this thread's strip throws, the job is
    // waited for while the array it writes to still exists.
    std::optional<SecondThread> second;
    // A second thread is started only when this one has a strip of its own to do. The two write to
    // different elements, so they need no lock.
    if (used[0] && used[1])
        second.emplace([&] { strips[0] = sliceStrip(*readers[0], fields, stripNames[0]); });
    else if (used[0])
        strips[0] = sliceStrip(*readers[0], fields, stripNames[0]);
    if (used[1])
        strips[1] = sliceStrip(*readers[1], fields, stripNames[1]);
    if (second)
        second->join();
    return strips;
}

// The composer keeps pointers into strips, so the array must outlive what is returned here.
ReportComposer composerOf(const ReportFieldTable& fields, int width, int height, const SlicedStrips& strips)
{
    return ReportComposer(fields, width, height, strips[0] ? &*strips[0] : nullptr,
                          strips[1] ? &*strips[1] : nullptr);
}

// Fills count rows of the template at first, first + stride, ... in order from the top.
using SheetRowSource = std::function<void(std::uint8_t* first, std::size_t stride, int count)>;

// Reads the template on this thread while a second one paints and encodes the rows.
void paintAndEncode(int height, const SheetRowSource& readSheet, const ReportComposer& composer,
                    PngRowWriter& writer, std::size_t rowBytes)
{
    // Declared before encoder, whose destructor waits for a thread that may still be using the
    // queue.
    RowBatchQueue queue(rowBytes, rowsPerBatch, batchesInFlight);
    // The encoder's failures (a refused write) reach the caller through join().
    SecondThread encoder([&] {
        try {
            while (RowBatchQueue::Batch* batch = queue.takeFilled()) {
                // Rows are painted where they lie in the batch. firstRow turns a batch row into a
                // sheet row: row 5 of the batch that starts at 64 is sheet row 69.
                for (int i = 0; i < batch->rowCount; ++i)
                    composer.composeRow(batch->firstRow + i, batch->rows + std::size_t(i) * queue.rowBytes());
                writer.writeRows(batch->rows, queue.rowBytes(), batch->rowCount);
                // writeRows has copied the rows by now, so the batch may be filled again.
                queue.giveBack(batch);
            }
        } catch (...) {
            // Without this the reading thread could wait for ever for an empty batch that nobody
            // gives back.
            queue.abort();
            throw;
        }
    });
    try {
        for (int y = 0; y < height; y += rowsPerBatch) {
            RowBatchQueue::Batch* batch = queue.takeEmpty();
            if (batch == nullptr)
                break; // the encoder gave up: join() below tells why
            batch->firstRow = y;
            // A sheet of 100 rows goes through as batches of 32, 32, 32 and 4.
            batch->rowCount = std::min(rowsPerBatch, height - y);
            readSheet(batch->rows, queue.rowBytes(), batch->rowCount);
            queue.publish(batch);
        }
        // Tells the encoder that no more batches follow; otherwise the join below could wait for
        // ever.
        queue.close();
    } catch (...) {
        // Reading failed. The encoder has to be released before it can be joined; if it failed as
        // well, join() throws its error in place of this one.
        queue.abort();
        encoder.join();
        throw;
    }
    encoder.join();
}

// Opens path, writes the composed sheet as PNG and renames it into place.
void saveSheet(const QString& path, int width, int height, const PngColourProfile& profile,
               const std::function<void(PngRowWriter&)>& paint)
{
    // Written by the file module: owner-only, whole or not at all, never through a link.
    OutputFile file(path, OutputFile::Mode::Replace);
    QString reason;
    if (!file.open(&reason))
        throw ReportImageError(reason);
    try {
        // The writer's constructor already writes to the device, so it belongs inside the try.
        PngRowWriter writer(file.device(), width, height, ReportDotsPerMeter, profile);
        paint(writer);
        writer.finish();
    } catch (const PngError& error) {
        // The system's own words when a write failed, the encoder's otherwise.
        const QString failure = file.writeFailure();
        throw ReportImageError(
            failure.isEmpty()
                ? FileReasons::ofFault(path, {NativeFile::Fault::Other, QString::fromUtf8(error.what())})
                : failure);
    }
    // Reached only when all rows and the end chunk are written. An earlier exception, including
    // one for a damaged template, skips the commit.
    if (!file.commit(&reason))
        throw ReportImageError(reason);
}

// The readers point into the bytes of the artwork they were opened from, so that artwork must
// outlive them.
struct OpenedArtwork
{
    std::unique_ptr<PngRowReader> sheet;
    std::array<std::unique_ptr<PngRowReader>, 2> strips;
};

// The three images opened, their sizes checked against the cells.
OpenedArtwork openArtwork(const EncodedReportArtwork& artwork, const ReportFieldTable& fields)
{
    OpenedArtwork opened{openImage(artwork.sheet, sheetName, PngRowReader::Pixels::Rgba),
                         {openImage(artwork.strip1, stripNames[0], PngRowReader::Pixels::Rgb),
                          openImage(artwork.strip2, stripNames[1], PngRowReader::Pixels::Rgb)}};
    try {
        // The smaller width and height count, so that the slices fit both strips: with strips 900
        // and 880 pixels wide the limit is 880.
        ReportComposer::checkGeometry(fields, opened.sheet->width(), opened.sheet->height(),
                                      std::min(opened.strips[0]->width(), opened.strips[1]->width()),
                                      std::min(opened.strips[0]->height(), opened.strips[1]->height()));
    } catch (const std::invalid_argument& error) {
        throw mismatchedImages(error);
    }
    return opened;
}

void writeReportImageOrFail(const EncodedReportArtwork& artwork, const ReportFieldTable& fields,
                            const QString& path)
{
    OpenedArtwork opened = openArtwork(artwork, fields);
    PngRowReader& sheet = *opened.sheet;
    // The strips are decoded to their ends before saveSheet opens the output, so a damaged strip
    // is reported without touching the file.
    const SlicedStrips strips = sliceStrips(
        fields, opened.strips, {ReportComposer::usesStrip(fields, 1), ReportComposer::usesStrip(fields, 2)});
    const ReportComposer composer = composerOf(fields, sheet.width(), sheet.height(), strips);

    // The template is decoded while the sheet is written: damage deep in its data shows then.
    const SheetRowSource readSheet = [&sheet](std::uint8_t* first, std::size_t stride, int count) {
        // Translated here, because saveSheet takes any PngError that reaches it for a failure to
        // write the output.
        try {
            sheet.readRows(first, stride, count);
        } catch (const PngError& error) {
            throw damagedImage(sheetName, error);
        }
    };
    saveSheet(path, sheet.width(), sheet.height(), sheet.colourProfile(), [&](PngRowWriter& writer) {
        paintAndEncode(sheet.height(), readSheet, composer, writer, sheet.rowBytes());
        // paintAndEncode returns normally only after all rows were read, as finish() requires.
        // Checking the template's end here, still inside saveSheet, means that damage found there
        // prevents the commit.
        try {
            sheet.finish();
        } catch (const PngError& error) {
            throw damagedImage(sheetName, error);
        }
    });
}

void writeReportImageOrFail(const PreparedReportArtwork::Decoded& artwork, const ReportFieldTable& fields,
                            const QString& path)
{
    const ReportComposer composer = composerOf(fields, artwork.width, artwork.height, artwork.strips);
    // next carries on from call to call: after a first batch of 32 rows the second starts at row
    // 32. The counter belongs to this one report, so the artwork itself keeps no reading position.
    const SheetRowSource readSheet = [&artwork, next = 0](std::uint8_t* first, std::size_t stride,
                                                          int count) mutable {
        for (int i = 0; i < count; ++i, ++next)
            artwork.sheet.copyRgbaRow(next, first + std::size_t(i) * stride);
    };
    saveSheet(path, artwork.width, artwork.height, artwork.profile, [&](PngRowWriter& writer) {
        paintAndEncode(artwork.height, readSheet, composer, writer, std::size_t(artwork.width) * 4);
    });
}

// Reports with out of memory turned into the sentence the user reads.
template <typename Write> void inRussian(Write&& write)
{
    try {
        // Lack of memory on a second thread gets here too, passed on by join(). Other exceptions
        // go through unchanged.
        write();
    } catch (const std::bad_alloc&) {
        throw ReportImageError("Не хватает памяти, чтобы составить отчет. Закройте другие "
                               "программы и повторите.");
    }
}

} // namespace

EncodedReportArtwork EncodedReportArtwork::fromResources()
{
    return {resourceBytes(sheetName), resourceBytes(stripNames[0]), resourceBytes(stripNames[1])};
}

void writeReportImage(const ReportFieldTable& fields, const QString& path)
{
    writeReportImage(EncodedReportArtwork::fromResources(), fields, path);
}

void writeReportImage(const EncodedReportArtwork& artwork, const ReportFieldTable& fields,
                      const QString& path)
{
    inRussian([&] { writeReportImageOrFail(artwork, fields, path); });
}

PreparedReportArtwork::Decoded::Decoded(const EncodedReportArtwork& artwork, const ReportFieldTable& cells)
    : encoded(artwork), sheet(4)
{
    OpenedArtwork opened = openArtwork(artwork, cells);
    PngRowReader& reader = *opened.sheet;
    width = reader.width();
    height = reader.height();
    profile = reader.colourProfile();
    // The strips on a second thread while this one takes in the template.
    SecondThread second([&] { strips = sliceStrips(cells, opened.strips, {true, true}); });
    // The strip job uses opened, cells and strips from here on. If something other than a PngError
    // is thrown, the destructor of second still waits for the job before they go.
    try {
        constexpr int rowsAtATime = 8;
        std::vector<std::uint8_t> rows(reader.rowBytes() * rowsAtATime);
        for (int y = 0; y < height; y += rowsAtATime) {
            const int count = std::min(rowsAtATime, height - y);
            reader.readRows(rows.data(), reader.rowBytes(), count);
            for (int i = 0; i < count; ++i)
                sheet.appendRow(rows.data() + std::size_t(i) * reader.rowBytes(), width);
        }
        reader.finish();
        // No more rows will be added, and the sheet lives as long as the artwork, so spare room is
        // given up.
        sheet.shrinkToFit();
    } catch (const PngError& error) {
        // If a strip is damaged as well, this join throws and the user is told about the strip
        // rather than the template.
        second.join();
        throw damagedImage(sheetName, error);
    }
    // The strips are complete only after this join, which also passes on any error from slicing
    // them.
    second.join();
}

PreparedReportArtwork::PreparedReportArtwork(const EncodedReportArtwork& artwork,
                                             const ReportFieldTable& cells)
{
    inRussian([&] { m = std::make_unique<const Decoded>(artwork, cells); });
}

PreparedReportArtwork::~PreparedReportArtwork() = default;

// Counts the decoded sheet and slices only; the encoded images held beside them are not included.
std::size_t PreparedReportArtwork::memoryBytes() const
{
    return m->sheet.memoryBytes() + m->strips[0]->memoryBytes() + m->strips[1]->memoryBytes();
}

void writeReportImage(const PreparedReportArtwork& artwork, const ReportFieldTable& fields,
                      const QString& path)
{
    // Other cells than those it was prepared for: the strips are sliced anew.
    if (!artwork.m->strips[0]->fitsCells(fields)) {
        // The first strip answers for both, since both were sliced with the same table. This way
        // round decodes the images again and checks the new cells against their sizes.
        writeReportImage(artwork.m->encoded, fields, path);
        return;
    }
    // The states may differ from one report to the next; the composer picks the slices by them and
    // checks the cells against the sheet again.
    inRussian([&] { writeReportImageOrFail(*artwork.m, fields, path); });
}
