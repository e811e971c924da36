#include "documentcommands.h"

#include "assessmentcontroller.h"
#include "assessorpostdialog.h"

#include "comparisoncheck.h"
#include "documenterror.h"
#include "documentfilename.h"
#include "documentfolder.h"
#include "errormessage.h"
#include "exportformat.h"
#include "fileidentity.h"
#include "filename.h"
#include "filereasons.h"
#include "historydocument.h"
#include "historyreader.h"
#include "outputfile.h"
#include "reportdocument.h"
#include "usererror.h"
#include "windowmessages.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace {

const QString PdfFilter = QStringLiteral("Документы PDF (*.pdf)|*.pdf");
const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");
const QString Attention = QStringLiteral("Внимание");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

const QString NoFileForReport =
    QStringLiteral("Файл оценки не открыт, отчет составить не из чего. Создайте новую оценку или откройте "
                   "существующую, затем повторите.");

const QString ExportFilter = QStringLiteral("Таблица CSV (*.csv)|*.csv|JSON (*.json)|*.json");
enum ExportType { CsvType = 0, JsonType = 1 };

// "Фамилия Имя.csv" of the child as stored, fit for a file name; the assessment file's own name
// when the file holds no names yet.
QString exportFileName(const AssessmentRecord& record)
{
    return Files::proposedName(record.profile.childSurname + QLatin1Char(' ') + record.profile.childName,
                               QStringLiteral(".csv"), QFileInfo(record.file).completeBaseName());
}

} // namespace

DocumentCommands::DocumentCommands(AssessmentController& controller, Platform& platformLayer,
                                   WindowMessages& messages, QWidget* owner)
    : m_controller(controller), m_platformLayer(platformLayer), m_messages(messages), m_owner(owner)
{
}

// False, after saying so, when no assessment file is open.
bool DocumentCommands::requireOpenFile(const QString& refusal)
{
    if (m_controller.isFileOpen())
        return true;
    m_messages.ShowMessage(refusal, Attention, Platform::Icon::Warning);
    return false;
}

// The open assessment with the comments on screen stored first; nothing when its profile was
// never stored (a document without the child's name and dates is no document), after saying
// so.
std::optional<AssessmentRecord> DocumentCommands::openAssessment()
{
    const AssessmentRecord record = m_controller.record(QStringLiteral("Документ не составлен. "));
    if (!m_controller.storedProfile()) {
        m_messages.ShowMessage(
            ErrorMessage::noProfileYet(m_controller.filePath(), ErrorMessage::Where::Window), Attention,
            Platform::Icon::Warning);
        return std::nullopt;
    }
    return record;
}

// Asks where to save the document, proposing its name in the documents' folder, and writes it
// there atomically; then says where it lies and offers to open it. An existing file is replaced
// only when the user agrees, an assessment file never.
void DocumentCommands::saveDocument(const DocumentToSave& document)
{
    // The folder follows the first assessment the document is made from: the open one.
    const QString assessmentFile =
        document.assessmentFiles.isEmpty() ? m_controller.filePath() : document.assessmentFiles.constFirst();
    DocumentFolder folder(m_platformLayer);
    const std::optional<QString> path = m_platformLayer.askSaveFileName(
        m_owner, {PdfFilter, document.dialogTitle, folder.proposed(assessmentFile), QStringLiteral("pdf"),
                  document.proposedName});
    if (!path)
        return;
    if (QFileInfo::exists(*path)) {
        if (Files::isOneOf(*path, document.assessmentFiles)) {
            m_messages.ShowMessage(FileReasons::wouldReplaceRecord(*path), Attention,
                                   Platform::Icon::Warning);
            return;
        }
        if (!m_platformLayer.askToProceed(
                m_owner, QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(shown(*path)),
                Attention, QStringLiteral("Заменить")))
            return;
    }
    QString reason;
    if (!Files::replace(*path, document.pdf, &reason, document.assessmentFiles))
        throw DocumentError(reason);
    folder.remember(*path, assessmentFile);

    const bool open = m_platformLayer.showMessageWithAction(
        m_owner, document.savedText.arg(shown(*path)), QStringLiteral("Уведомление"),
        Platform::Icon::Information, QStringLiteral("Открыть"), Platform::MessageButton::Ok);
    if (open && !m_platformLayer.openFile(*path))
        m_messages.ShowMessage(QStringLiteral("Не удалось открыть файл «%1»: в системе не нашлось программы "
                                              "для просмотра PDF. Откройте файл из папки сами.")
                                   .arg(shown(*path)),
                               Attention, Platform::Icon::Warning);
}

void DocumentCommands::SaveReportDocument()
{
    if (!requireOpenFile(NoFileForReport))
        return;
    const std::optional<AssessmentRecord> record = openAssessment();
    if (!record)
        return;
    saveDocument({reportDocumentPdf(*record, rememberedAssessorPost(m_platformLayer)),
                  reportFileName(record->profile),
                  QStringLiteral("Талвенор: Сохранить отчет"),
                  QStringLiteral("Отчет сохранен в файл «%1»."),
                  {record->file}});
}

void DocumentCommands::PrintReportDocument()
{
    if (!requireOpenFile(NoFileForReport))
        return;
    const std::optional<AssessmentRecord> record = openAssessment();
    if (!record)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog shows the page the document is laid out on; the print queue shows its name.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The whole name: a print dialog that proposes a file drops what follows the last dot,
    // which would otherwise be the year.
    printer.setDocName(reportFileName(record->profile));
    if (!m_platformLayer.askPrint(m_owner, printer))
        return;
    const AssessorPost post = rememberedAssessorPost(m_platformLayer);
    // Printed to a file, the document is saved as every file of the program is: owner-only,
    // whole or not at all, never through a link nor over the assessment.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QString reason;
        if (!Files::replace(printer.outputFileName(), reportDocumentPdf(*record, post), &reason,
                            {record->file}))
            throw DocumentError(reason);
        return;
    }
    paintReportDocument(*record, &printer, post);
}

void DocumentCommands::CompareWithOtherAssessment()
{
    if (!requireOpenFile(QStringLiteral("Файл оценки не открыт, сравнивать не с чем. Откройте "
                                        "одну из оценок ребёнка, затем выберите другую для "
                                        "сравнения.")))
        return;
    m_controller.storeDrafts(QStringLiteral("Сравнение не выполнено. "));
    const std::optional<QString> otherPath = m_platformLayer.askOpenFileName(
        m_owner, {MatrixFilter, QStringLiteral("Талвенор: Сравнить с другой оценкой"),
                  QFileInfo(m_controller.filePath()).absolutePath(), QStringLiteral("tlv"), QString()});
    if (!otherPath)
        return;

    const AssessmentRecord current = m_controller.record();
    AssessmentRecord other;
    try {
        other = m_controller.readOtherAssessment(*otherPath);
    } catch (const UserError& error) {
        m_messages.ShowError(error.message() + QStringLiteral(" Выберите другой файл оценки."));
        return;
    }

    const ComparisonCheck check = checkComparison(current, other);
    if (!check.refusal.isEmpty()) {
        m_messages.ShowMessage(check.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    if (!check.differentChildren.isEmpty() &&
        !m_platformLayer.askToProceed(m_owner,
                                      check.differentChildren + QStringLiteral(" Сравнить их все равно?"),
                                      Attention, QStringLiteral("Сравнить")))
        return;
    const ComparisonOutcome comparison = compareAssessments(current, other, DifferentChildren::Compare,
                                                            rememberedAssessorPost(m_platformLayer));
    if (!comparison.refusal.isEmpty()) {
        m_messages.ShowMessage(comparison.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    saveDocument({comparison.pdf,
                  comparison.fileName,
                  QStringLiteral("Талвенор: Сохранить сравнение"),
                  QStringLiteral("Сравнение сохранено в файл «%1»."),
                  {current.file, other.file}});
}

void DocumentCommands::ExportAssessment()
{
    if (!m_controller.isFileOpen()) {
        m_messages.ShowMessage(QStringLiteral("Файл оценки не открыт, экспортировать нечего. Создайте новую "
                                              "матрицу или откройте существующую (меню «Файл»)."),
                               QStringLiteral("Внимание"), Platform::Icon::Warning);
        return;
    }
    // What the assessor typed last belongs to the assessment: it goes into the file first.
    const AssessmentRecord record = m_controller.record(QStringLiteral("Экспорт не выполнен. "));

    const QFileInfo assessment(m_controller.filePath());
    Platform::FileDialogSettings settings{ExportFilter, QStringLiteral("Талвенор: Экспорт"),
                                          assessment.absolutePath(), QStringLiteral("csv"),
                                          exportFileName(record)};
    const std::optional<Platform::SaveChoice> choice = m_platformLayer.askSaveFileAndType(m_owner, settings);
    if (!choice)
        return;
    // The name typed decides over the type box: «Иванов.json» gets JSON whatever is shown.
    const ExportTarget target =
        exportTargetOf(choice->path, choice->typeIndex == JsonType ? ExportFormat::Json : ExportFormat::Csv);
    // The dialog asked about the name it returned, not about one with an extension added.
    if (target.path != choice->path && QFileInfo::exists(target.path) &&
        !m_messages.AskToProceed(QStringLiteral("Файл «%1» уже существует. Заменить его?")
                                     .arg(QDir::toNativeSeparators(target.path)),
                                 QStringLiteral("Внимание"), QStringLiteral("Заменить")))
        return;
    // Written over, the assessment would be lost: its data would become the export's.
    QString problem;
    if (!Files::replace(target.path, exportBytes(target.format, {record}), &problem,
                        {assessment.filePath(), m_controller.contentPath(), m_controller.templatePath()})) {
        m_messages.ShowError(problem);
        return;
    }
    m_messages.ShowMessage(
        QStringLiteral("Оценка сохранена в файл «%1».").arg(QDir::toNativeSeparators(target.path)),
        QStringLiteral("Экспорт"), Platform::Icon::Information);
}

void DocumentCommands::SaveHistory(const QStringList& files)
{
    // The comments typed on screen belong to the open assessment, which may be one of them.
    if (m_controller.isFileOpen())
        m_controller.storeDrafts(QStringLiteral("История не составлена. "));
    QStringList reasons;
    const QList<AssessmentRecord> records =
        readAssessmentRecords(m_controller.contentPath(), files, m_controller.shortDateFormat(),
                              [&reasons](const QString&, const QString& reason) { reasons << reason; });
    if (!reasons.isEmpty()) {
        m_messages.ShowMessage(QStringLiteral("История не составлена: не все файлы удалось прочитать.\n\n") +
                                   reasons.join(QLatin1Char('\n')) +
                                   QStringLiteral("\n\nУберите эти файлы из списка или устраните причину."),
                               Attention, Platform::Icon::Warning);
        return;
    }
    const ComparisonCheck check = checkHistory(records);
    if (!check.refusal.isEmpty()) {
        m_messages.ShowMessage(check.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    if (!check.differentChildren.isEmpty() &&
        !m_platformLayer.askToProceed(
            m_owner, check.differentChildren + QStringLiteral(" Составить историю из этих оценок все равно?"),
            Attention, QStringLiteral("Составить")))
        return;
    const ComparisonOutcome history =
        historyOfAssessments(records, DifferentChildren::Compare, rememberedAssessorPost(m_platformLayer));
    if (!history.refusal.isEmpty()) {
        m_messages.ShowMessage(history.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    // The newest first: the history lies beside the last assessment.
    QStringList assessmentFiles;
    for (const AssessmentRecord& record : historyOrder(records))
        assessmentFiles.prepend(record.file);
    saveDocument({history.pdf, history.fileName, QStringLiteral("Талвенор: Сохранить историю ребёнка"),
                  QStringLiteral("История ребёнка сохранена в файл «%1»."), assessmentFiles});
}
