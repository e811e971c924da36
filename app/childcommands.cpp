/*
 * Carries out the commands that concern one child: starting a new assessment from the open one,
 * and collecting the child's assessments into a history. Commands that begin from the open file
 * first check that it has a stored profile and then have the controller store typed drafts, before
 * any file is read or made. A history passes from ReadFolder through the selection by child and
 * the files dialog to DocumentCommands, which saves it. The class holds references and an owner
 * pointer only, so the objects passed to the constructor must outlive it.
 */
#include "childcommands.h"

#include "assessmentcontroller.h"
#include "documentcommands.h"
#include "errormessage.h"
#include "fileidentity.h"
#include "historyfilesdialog.h"
#include "reassessment.h"
#include "windowmessages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");
const QString Attention = QStringLiteral("Внимание");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The wait cursor while files are read; gone before any box.
struct WaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
    // provides it on an early return or an exception too, and copying is forbidden because a copy
    // would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

ChildCommands::ChildCommands(AssessmentController& controller, Platform& platformLayer,
                             WindowMessages& messages, DocumentCommands& documents, QWidget* owner)
    : m_controller(controller), m_platformLayer(platformLayer), m_messages(messages), m_documents(documents),
      m_owner(owner)
{
}

// Callers dereference storedProfile() without a further check, so this must succeed first. noFile
// is the caller's own wording for the case of no open file.
bool ChildCommands::requireChild(const QString& noFile)
{
    if (!m_controller.isFileOpen()) {
        m_messages.ShowMessage(noFile, Attention, Platform::Icon::Warning);
        return false;
    }
    if (!m_controller.storedProfile()) {
        m_messages.ShowMessage(
            ErrorMessage::noProfileYet(m_controller.filePath(), ErrorMessage::Where::Window), Attention,
            Platform::Icon::Warning);
        return false;
    }
    return true;
}

// An empty path in the result means nothing was made: no child, a cancelled file dialog or an
// existing target. In the first and last case the user has already been told.
ChildCommands::NewAssessment ChildCommands::NewAssessmentOfChild(const QDate& today)
{
    if (!requireChild(QStringLiteral("Файл оценки не открыт: новую оценку начать не с чего. Откройте "
                                     "последнюю оценку ребёнка, затем повторите.")))
        return {};
    // What the assessor typed last belongs to the assessment the new one starts from.
    m_controller.storeDrafts(QStringLiteral("Новая оценка не создана. "));
    const QString source = m_controller.filePath();
    const ProfileRecord profile = *m_controller.storedProfile();
    const QString proposed = reassessmentFileName(source, profile.childSurname, profile.childName, today);
    // The dialog starts in the open file's folder and takes the proposed name without its path, as
    // the folder is passed separately.
    const std::optional<QString> path = m_platformLayer.askSaveFileName(
        m_owner, {MatrixFilter, QStringLiteral("Талвенор: Новая оценка этого ребёнка"),
                  QFileInfo(source).absolutePath(), QStringLiteral("tlv"), QFileInfo(proposed).fileName()});
    if (!path)
        return {};
    // Each assessment keeps its own file: an existing one (or a link, even a broken one) is
    // never replaced.
    const QFileInfo target(*path);
    // exists() follows a link and is false when its target is gone, so the link itself must be
    // asked about separately.
    if (target.exists() || target.isSymLink()) {
        m_messages.ShowMessage(QStringLiteral("Файл «%1» уже существует. Новая оценка записывается только в "
                                              "новый файл: выберите другое имя.")
                                   .arg(shown(*path)),
                               Attention, Platform::Icon::Warning);
        return {};
    }
    // The new file is made from the source file's path, which is why the drafts are stored
    // earlier.
    const ReassessmentResult made =
        createReassessment(m_controller.contentPath(), m_controller.templatePath(), source, *path, today,
                           m_controller.shortDateFormat());
    QString notice = QStringLiteral("Создана новая оценка «%1» от %2. ")
                         .arg(shown(made.path), today.toString(QStringLiteral("dd.MM.yyyy")));
    // The notice is put together from the counts: with 12 ratings carried and 2 retired it names
    // both numbers, while with none retired that sentence is left out.
    if (made.carriedRatings > 0)
        notice += QStringLiteral("Перенесено оценок навыков: %1 (из оценки от %2); каждая отмечена как "
                                 "«прежняя оценка», пока вы её не поставите заново или не оставите "
                                 "клавишей Пробел. ")
                      .arg(made.carriedRatings)
                      .arg(made.from.toString(QStringLiteral("dd.MM.yyyy")));
    else
        notice += QStringLiteral("В прежней оценке не было оценок навыков, переносить нечего. ");
    if (made.retiredRatings > 0)
        notice += QStringLiteral("Навыков, которых нет в нынешнем вопроснике: %1, их оценки не перенесены. ")
                      .arg(made.retiredRatings);
    notice +=
        QStringLiteral("Комментарии не переносятся: каждая оценка описывает то, что наблюдалось в этот раз.");
    return {made.path, notice};
}

// The cursor is restored when this returns, so callers can open a dialog straight afterwards.
QList<CaseloadEntry> ChildCommands::ReadFolder(const QString& folder, const QStringList& alsoFiles) const
{
    const WaitCursor wait;
    QStringList files = caseloadFiles({folder});
    // Adds a file only if the list does not hold it yet; the check runs against the growing list,
    // so a file repeated in alsoFiles is also read once.
    for (const QString& file : alsoFiles)
        if (!Files::isOneOf(file, files))
            files << file;
    const CaseloadReader reader(m_controller.contentPath(), m_controller.shortDateFormat());
    QList<CaseloadEntry> entries;
    entries.reserve(files.size());
    for (const QString& file : std::as_const(files))
        entries << reader.read(file);
    // Sorted after reading, since the order depends on what the entries contain; the caseload
    // table uses this order until a column is clicked.
    sortCaseload(entries);
    return entries;
}

void ChildCommands::HistoryOfChild()
{
    if (!requireChild(QStringLiteral("Файл оценки не открыт: историю составить не из чего. Откройте одну "
                                     "из оценок ребёнка, затем повторите.")))
        return;
    m_controller.storeDrafts(QStringLiteral("История не составлена. "));
    const QString file = m_controller.filePath();
    const ProfileRecord profile = *m_controller.storedProfile();
    // The open file is passed explicitly, so it takes part even if the folder listing does not
    // include it.
    const QList<CaseloadEntry> entries = ReadFolder(QFileInfo(file).absolutePath(), {file});
    // Surname, name and birth date together pick the child, so namesakes born on different days
    // stay apart.
    HistoryOfEntries(assessmentsOfChild(entries, profile.childSurname, profile.childName, profile.birthDate),
                     m_owner);
}

// Makes no check for an open file or a profile and stores no drafts, so it works on any list of
// entries; a caller that needs those steps must do them first.
void ChildCommands::HistoryOfEntries(const QList<CaseloadEntry>& entries, QWidget* owner)
{
    const CaseloadReader reader(m_controller.contentPath(), m_controller.shortDateFormat());
    // The reader is declared before the dialog that is given it, and so is destroyed after it.
    HistoryFilesDialog dialog(entries, reader, m_platformLayer, owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Uses the files kept in the dialog, which may differ from the entries passed in.
    m_documents.SaveHistory(dialog.files());
}
