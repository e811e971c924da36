#pragma once

#include <QString>

class Platform;

// The folder the window proposes for a saved document. The first time, and whenever the last
// document went beside its assessment file, that is the folder of the assessment file open now;
// after the user chose another folder, that folder, for as long as it exists. So an assessor who
// keeps documents beside each child's file, and one who keeps them all in one folder, both find
// the folder they use.
class DocumentFolder
{
public:
    explicit DocumentFolder(Platform& platform);

    QString proposed(const QString& assessmentFile) const;
    // Remembers the folder of savedFile, the document just saved for assessmentFile.
    void remember(const QString& savedFile, const QString& assessmentFile);

private:
    Platform& m_platformLayer;
};
