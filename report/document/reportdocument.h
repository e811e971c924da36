#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

// The assessor's report of one assessment, A4 landscape. Page 1: the child's name, birth date,
// age, the assessment date and the assessor with the post, lines for the signature and date,
// the points out of 160 and of each level, and the chart of the 80 cells in the colours of
// their values. Page 2 tells a parent how to read it and names the cells. Then, level by level,
// every field with a value above 0 or a comment: its skills with their ratings, and the
// comment. Every page has the child's name and "стр. N из M" in its footer.
//
// Every function throws DocumentError with a sentence for the user when the document cannot
// be made (the DejaVu fonts are missing), drawn or saved.

// The document as a PDF file: vector drawing, fonts embedded, every text selectable.
QByteArray reportDocumentPdf(const AssessmentRecord& record, const AssessorPost& post = {});

// Draws the same document onto a printer or another paged device, setting it to A4 landscape.
void paintReportDocument(const AssessmentRecord& record, QPagedPaintDevice* device,
                         const AssessorPost& post = {});

// Writes the PDF to path through the file module: a failed save keeps the previous file, and
// the assessment file is never replaced.
void saveReportDocument(const AssessmentRecord& record, const QString& path, const AssessorPost& post = {});
