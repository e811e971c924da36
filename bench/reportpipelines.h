#pragma once

#include "reportfields.h"

#include <QString>

// The report command's image work, from the embedded artwork to the saved file, two ways.
// Each returns its wall time in milliseconds.

// Ours: writeReportImage (the artwork kept as runs, rows composed and encoded as a stream).
double runOurPipeline(const ReportFieldTable& fields, const QString& path);

// Plain Qt: QImage loads of the three images, QPainter::drawImage for each painted cell, and
// QImage::save at its default settings.
double runPlainQtPipeline(const ReportFieldTable& fields, const QString& path);
