#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QuestionnaireRevisions;

// One assessment file as the list of a folder shows it: whose it is, when it was made, and how
// far it got. Either problem is empty and the rest is read, or problem says why the file could
// not be read and only file is set.
struct CaseloadEntry
{
    QString file;
    QString problem;

    bool hasProfile = false; // a file made but never given a profile holds no names or dates
    QString childSurname;
    QString childName;
    QDate birthDate;
    QDate assessmentDate;
    qint64 points = 0;
    int revision = 0;    // the questionnaire revision of the file; 0 when unknown
    int ratedSkills = 0; // skills of the file's questionnaire that hold a rating
    int askedSkills = 0; // the skills that questionnaire asks about

    bool readable() const { return problem.isEmpty(); }
};

// The files a list is made of: each argument that is a folder gives the assessment files in it
// (by the extension .tlv, in any case; not its subfolders), in the order of their names; any
// other argument is taken as a file, whether it exists or not, so that a missing file is
// listed with its reason.
QStringList caseloadFiles(const QStringList& arguments);

// Reads what the list shows of many assessment files against one questionnaire, read once:
// the stamp, the profile and the ratings of each file, nothing else. Every file is opened
// read-only and not a byte of it changes; a file that is not plainly sound (not an SQLite file
// in the program's journal mode, a read failing, a rating or a date no sound file holds) gets
// the full check of every read, whose reason is listed. read() may
// be called from several threads at once: each call opens and closes its own connections.
class CaseloadReader
{
public:
    // Throws StoreError when the questionnaire database cannot serve.
    CaseloadReader(const QString& contentPath, const QString& shortDateFormat);
    ~CaseloadReader();
    CaseloadReader(const CaseloadReader&) = delete;
    CaseloadReader& operator=(const CaseloadReader&) = delete;

    // Never throws: a file that cannot be read comes back with its reason.
    CaseloadEntry read(const QString& file) const;

private:
    // The skills of one questionnaire revision: the rating rows counted for each field (at most
    // a read's worth, in stored order, as the report counts them) and every row it asks about.
    struct Skills
    {
        QVector<QVector<int>> rowsOfField; // index 1..80
        QVector<int> rows;
    };
    const Skills* skillsOf(int revision) const;
    void readInto(CaseloadEntry& entry) const;
    // Reads what the list shows in one read transaction; false when the file shows something no
    // sound assessment file holds (then the full check names it). Throws StoreError when a read
    // fails.
    bool quickRead(CaseloadEntry& entry) const;

    QString m_shortDateFormat;
    std::unique_ptr<QuestionnaireRevisions> m_revisions;
    Skills m_current;
    QHash<int, Skills> m_older;
};

// The entries in the order of the list: by child (surname, name, birth date; case, spaces and
// "ё" for "е" aside), then by assessment date, then by file; a file without a profile after
// every child, and the files that could not be read last, by their paths.
void sortCaseload(QList<CaseloadEntry>& entries);

// The readable entries that are assessments of the child born on birth: the same surname and
// name (case, spaces and "ё" for "е" aside) and birth date, in the order of their dates. What
// the history of the open file's child starts from.
QList<CaseloadEntry> assessmentsOfChild(const QList<CaseloadEntry>& entries, const QString& surname,
                                        const QString& name, const QDate& birth);
