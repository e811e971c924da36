#include "reportimage.h"

#include "filereasons.h"
#include "largebuffer.h"
#include "outputfile.h"
#include "png/pngrowreader.h"
#include "png/pngrowwriter.h"
#include "reportcomposer.h"
#include "rowbatchqueue.h"

#include <QDir>
#include <QResource>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <thread>

namespace {

// Rows handed from the decoding to the encoding thread at a time, and batches in flight.
constexpr int rowsPerBatch = 32;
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
    if (png.isEmpty())
        throw missingImage(name);
    try {
        return std::make_unique<PngRowReader>(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                              std::size_t(png.size()), pixels);
    } catch (const PngError& error) {
        throw damagedImage(name, error);
    }
}

struct DecodedStrip
{
    LargeBuffer pixels;
    RgbRows rows;
};

DecodedStrip decodeStrip(PngRowReader& reader, const char* name)
{
    DecodedStrip strip;
    strip.pixels = LargeBuffer(reader.rowBytes() * std::size_t(reader.height()));
    try {
        reader.readRows(strip.pixels.data(), reader.rowBytes(), reader.height());
        reader.finish();
    } catch (const PngError& error) {
        throw damagedImage(name, error);
    }
    strip.rows = {strip.pixels.data(), reader.rowBytes(), reader.width(), reader.height()};
    return strip;
}

// Runs a job on a second thread; join() waits for it and passes on what it threw.
class SecondThread
{
public:
    template <class Job>
    explicit SecondThread(Job job)
        : m_thread([this, job]() mutable {
              try {
                  job();
              } catch (...) {
                  m_error = std::current_exception();
              }
          })
    {
    }
    ~SecondThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void join()
    {
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
    std::thread m_thread;
};

std::array<DecodedStrip, 2> decodeStrips(const ReportFieldTable& fields,
                                         std::array<std::unique_ptr<PngRowReader>, 2>& readers)
{
    std::array<DecodedStrip, 2> strips;
    const bool used[] = {ReportComposer::usesStrip(fields, 1), ReportComposer::usesStrip(fields, 2)};
    std::optional<SecondThread> second;
    if (used[0] && used[1])
        second.emplace([&] { strips[0] = decodeStrip(*readers[0], stripNames[0]); });
    else if (used[0])
        strips[0] = decodeStrip(*readers[0], stripNames[0]);
    if (used[1])
        strips[1] = decodeStrip(*readers[1], stripNames[1]);
    if (second)
        second->join();
    return strips;
}

// Decodes the template on this thread while a second one paints and encodes the decoded rows.
void paintAndEncode(PngRowReader& sheet, const ReportComposer& composer, PngRowWriter& writer)
{
    RowBatchQueue queue(sheet.rowBytes(), rowsPerBatch, batchesInFlight);
    // The encoder's failures (a refused write) reach the caller through join().
    SecondThread encoder([&] {
        try {
            while (RowBatchQueue::Batch* batch = queue.takeFilled()) {
                for (int i = 0; i < batch->rowCount; ++i)
                    composer.composeRow(batch->firstRow + i, batch->rows + std::size_t(i) * queue.rowBytes());
                writer.writeRows(batch->rows, queue.rowBytes(), batch->rowCount);
                queue.giveBack(batch);
            }
        } catch (...) {
            queue.abort();
            throw;
        }
    });
    try {
        bool encoderGaveUp = false;
        for (int y = 0; y < sheet.height(); y += rowsPerBatch) {
            RowBatchQueue::Batch* batch = queue.takeEmpty();
            encoderGaveUp = batch == nullptr; // join() below tells why
            if (encoderGaveUp)
                break;
            batch->firstRow = y;
            batch->rowCount = std::min(rowsPerBatch, sheet.height() - y);
            sheet.readRows(batch->rows, queue.rowBytes(), batch->rowCount);
            queue.publish(batch);
        }
        if (!encoderGaveUp) {
            sheet.finish();
            queue.close();
        }
    } catch (const PngError& error) {
        queue.abort();
        encoder.join();
        throw damagedImage(sheetName, error);
    } catch (...) {
        queue.abort();
        encoder.join();
        throw;
    }
    encoder.join();
}

void writeReportImageOrFail(const EncodedReportArtwork& artwork, const ReportFieldTable& fields,
                            const QString& path)
{
    auto sheet = openImage(artwork.sheet, sheetName, PngRowReader::Pixels::Rgba);
    std::array<std::unique_ptr<PngRowReader>, 2> stripReaders = {
        openImage(artwork.strip1, stripNames[0], PngRowReader::Pixels::Rgb),
        openImage(artwork.strip2, stripNames[1], PngRowReader::Pixels::Rgb)};
    try {
        ReportComposer::checkGeometry(fields, sheet->width(), sheet->height(),
                                      std::min(stripReaders[0]->width(), stripReaders[1]->width()),
                                      std::min(stripReaders[0]->height(), stripReaders[1]->height()));
    } catch (const std::invalid_argument& error) {
        throw mismatchedImages(error);
    }

    const std::array<DecodedStrip, 2> strips = decodeStrips(fields, stripReaders);
    const ReportComposer composer(fields, sheet->width(), sheet->height(), strips[0].rows, strips[1].rows);

    // Written by the file module: owner-only, whole or not at all, never through a link.
    OutputFile file(path, OutputFile::Mode::Replace);
    QString reason;
    if (!file.open(&reason))
        throw ReportImageError(reason);
    try {
        PngRowWriter writer(file.device(), sheet->width(), sheet->height(), ReportDotsPerMeter,
                            sheet->colourProfile());
        paintAndEncode(*sheet, composer, writer);
        writer.finish();
    } catch (const PngError& error) {
        // The system's own words when a write failed, the encoder's otherwise.
        const QString failure = file.writeFailure();
        throw ReportImageError(
            failure.isEmpty()
                ? FileReasons::ofFault(path, {NativeFile::Fault::Other, QString::fromUtf8(error.what())})
                : failure);
    }
    if (!file.commit(&reason))
        throw ReportImageError(reason);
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
    try {
        writeReportImageOrFail(artwork, fields, path);
    } catch (const std::bad_alloc&) {
        throw ReportImageError("Не хватает памяти, чтобы составить отчет. Закройте другие "
                               "программы и повторите.");
    }
}
