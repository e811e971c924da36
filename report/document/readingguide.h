#pragma once

#include "documentflow.h"

#include <QStringList>

// The page after the chart that tells a parent or a teacher how to read it, in plain words:
// what the chart describes (communication, not intelligence and not a diagnosis), what a level
// and a cell are, what the three values and their colours mean, how the points are counted,
// and a key naming every cell by its code.
namespace DocumentParts {

// The guide on a page of its own; extra paragraphs (what a comparison's marks mean) follow the
// common ones.
void addReadingGuide(DocumentFlow& flow, const QStringList& extra);

// The note under the chart saying where the guide is: "%1" stands for the guide's page.
QString readingGuidePointer();

} // namespace DocumentParts
