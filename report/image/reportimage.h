#pragma once

#include "reportfields.h"
#include "usererror.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <stdexcept>

// The report could not be made or saved: the sentence says what went wrong and what to do.
class ReportImageError : public UserError
{
public:
    using UserError::UserError;
};

// The three report images as encoded PNG files: the sheet template and the palette strips of
// states 1 and 2.
struct EncodedReportArtwork
{
    QByteArray sheet;
    QByteArray strip1;
    QByteArray strip2;

    // The artwork embedded in the program as :/REPORT, :/PAL1 and :/PAL2. The bytes are not
    // copied. Throws ReportImageError naming the image that is missing.
    static EncodedReportArtwork fromResources();
};

// Paints the cells of the embedded template from the embedded strips as the fields' states say
// and saves the sheet to path as an 8-bit RGBA PNG at 600 dpi.
//
// The file is written under a temporary name in the same folder and renamed over path only when
// complete, so a failed save leaves no partial report and keeps the previous one. Throws
// ReportImageError: a missing or mismatched image, or damaged strips, before the file is opened;
// damage deep in the template's data while it is decoded, and then the temporary file goes.
//
// The strips are decoded on two threads at once, keeping only the cells' slices as runs of one
// colour; then the template is decoded on this thread while a second one paints and encodes the
// decoded rows, so neither the sheet nor a strip is ever held whole.
void writeReportImage(const ReportFieldTable& fields, const QString& path);
void writeReportImage(const EncodedReportArtwork& artwork, const ReportFieldTable& fields,
                      const QString& path);

// The report artwork decoded once for many reports: the template's rows and both strips' slices
// for one table of cells, kept as runs of one colour (a few megabytes, where the decoded images
// take 215 MB). It is never changed after it is made, so any number of threads may write
// reports from one object at once.
class PreparedReportArtwork
{
public:
    // Decodes all three images (the strips on a second thread). cells gives the places and sizes
    // of the cells (their states do not matter). Throws ReportImageError as writeReportImage
    // does: a missing, mismatched or damaged image.
    PreparedReportArtwork(const EncodedReportArtwork& artwork, const ReportFieldTable& cells);
    ~PreparedReportArtwork();
    PreparedReportArtwork(const PreparedReportArtwork&) = delete;
    PreparedReportArtwork& operator=(const PreparedReportArtwork&) = delete;

    std::size_t memoryBytes() const;

    struct Decoded;

private:
    friend void writeReportImage(const PreparedReportArtwork& artwork, const ReportFieldTable& fields,
                                 const QString& path);
    std::unique_ptr<const Decoded> m;
};

// The same report from prepared artwork: only the painting and encoding are left. Cells placed
// otherwise than those it was prepared for are painted from the artwork decoded anew.
void writeReportImage(const PreparedReportArtwork& artwork, const ReportFieldTable& fields,
                      const QString& path);
