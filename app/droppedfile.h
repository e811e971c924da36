#pragma once

#include <QString>

class QMimeData;

// The one assessment file among URLs dropped onto the window: a local file ending in .tlv;
// empty for anything else (several files, a folder, a web address).
QString droppedAssessmentFile(const QMimeData* data);
