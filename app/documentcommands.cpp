#include "documentcommands.h"

#include "atomicfile.h"
#include "comparisoncheck.h"
#include "csvexport.h"
#include "documentfile.h"
#include "documentfilename.h"
#include "documentfolder.h"
#include "jsonexport.h"
#include "questionscreen.h"
#include "recordreader.h"
#include "reportdocument.h"
#include "storeerror.h"
#include "windowmessages.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

namespace {

const QString PdfFilter = QStringLiteral("Документы PDF (*.pdf)|*.pdf");
const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");
const QString Attention = QStringLiteral("Внимание");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool samePath(const QString& a, const QString& b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The types «Экспорт…» offers, in this order.
const QString ExportFilter = QStringLiteral("Таблица CSV (*.csv)|*.csv|JSON (*.json)|*.json");
enum ExportType { CsvType = 0, JsonType = 1 };

// "Фамилия Имя" of the child as stored, fit for a file name; the assessment file's own name
// when the file holds no names yet.
QString exportBaseName(const AssessmentRecord& record)
{
    QString name =
        QStringList{record.profile.childSurname.simplified(), record.profile.childName.simplified()}
            .join(QLatin1Char(' '))
            .trimmed();
    // Characters no file system takes in a name would make the proposal fail or point elsewhere.
    static const QRegularExpression notInNames(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(notInNames, QStringLiteral("_"));
    name = name.left(100).trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QFileInfo(record.file).completeBaseName() : name;
}

const QString NoFileForReport =
    QStringLiteral("Файл оценки не открыт, отчет составить не из чего. Создайте новую оценку или откройте "
                   "существующую, затем повторите.");

} // namespace

DocumentCommands::DocumentCommands(AssessmentSession& session, Platform& platformLayer,
                                   WindowMessages& messages, QuestionScreen& questions, QWidget* owner)
    : m_session(session), m_platformLayer(platformLayer), m_messages(messages), m_questions(questions),
      m_owner(owner)
{
}

// False, after saying so, when no assessment file is open.
bool DocumentCommands::requireOpenFile(const QString& refusal)
{
    if (m_session.isFileOpen())
        return true;
    m_messages.ShowMessage(refusal, Attention, Platform::Icon::Warning);
    return false;
}

// The open assessment with the comments on screen stored first; nothing when its profile was
// never stored (a document without the child's name and dates is no document), after saying
// so.
std::optional<AssessmentRecord> DocumentCommands::openAssessment()
{
    m_questions.StoreChangedComments(QStringLiteral("Документ не составлен. "));
    if (!m_session.readProfile()) {
        m_messages.ShowMessage(QStringLiteral("В файле «%1» еще нет анкеты ребенка: заполните ее и нажмите "
                                              "«Далее», затем повторите.")
                                   .arg(shown(m_session.filePath())),
                               Attention, Platform::Icon::Warning);
        return std::nullopt;
    }
    return m_session.record();
}

// Asks where to save the document, proposing its name in the documents' folder, and writes it
// there atomically; then says where it lies and offers to open it. An existing file is replaced
// only when the user agrees, an assessment file never.
void DocumentCommands::saveDocument(const DocumentToSave& document)
{
    const QString assessmentFile = m_session.filePath();
    DocumentFolder folder(m_platformLayer);
    const std::optional<QString> path = m_platformLayer.askSaveFileName(
        m_owner, {PdfFilter, document.dialogTitle, folder.proposed(assessmentFile), QStringLiteral("pdf"),
                  document.proposedName});
    if (!path)
        return;
    if (QFileInfo::exists(*path)) {
        for (const QString& source : document.assessmentFiles) {
            if (samePath(*path, source)) {
                m_messages.ShowMessage(QStringLiteral("«%1» — файл оценки, документ не может занять его "
                                                      "место. Выберите другое имя файла.")
                                           .arg(shown(*path)),
                                       Attention, Platform::Icon::Warning);
                return;
            }
        }
        if (!m_platformLayer.askToProceed(
                m_owner, QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(shown(*path)),
                Attention, QStringLiteral("Заменить")))
            return;
    }
    writeDocumentFile(document.pdf, *path);
    folder.remember(*path, assessmentFile);

    const bool open = m_platformLayer.showMessageWithAction(
        m_owner, document.savedText.arg(shown(*path)), QStringLiteral("Уведомление"),
        Platform::Icon::Information, QStringLiteral("Открыть"));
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
    saveDocument({reportDocumentPdf(*record),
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
    printer.setDocName(QFileInfo(reportFileName(record->profile)).completeBaseName());
    if (!m_platformLayer.askPrint(m_owner, printer))
        return;
    paintReportDocument(*record, &printer);
}

void DocumentCommands::CompareWithOtherAssessment()
{
    if (!requireOpenFile(QStringLiteral("Файл оценки не открыт, сравнивать не с чем. Откройте "
                                        "одну из оценок ребенка, затем выберите другую для "
                                        "сравнения.")))
        return;
    m_questions.StoreChangedComments(QStringLiteral("Сравнение не выполнено. "));
    const std::optional<QString> otherPath = m_platformLayer.askOpenFileName(
        m_owner, {MatrixFilter, QStringLiteral("Талвенор: Сравнить с другой оценкой"),
                  QFileInfo(m_session.filePath()).absolutePath(), QStringLiteral("tlv"), QString()});
    if (!otherPath)
        return;

    const AssessmentRecord current = m_session.record();
    AssessmentRecord other;
    try {
        other = readAssessmentRecord(m_session.contentPath(), *otherPath, m_session.shortDateFormat());
    } catch (const StoreError& error) {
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
    const ComparisonOutcome comparison = compareAssessments(current, other, DifferentChildren::Compare);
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
    if (!m_session.isFileOpen()) {
        m_messages.ShowMessage(QStringLiteral("Файл оценки не открыт, экспортировать нечего. Создайте новую "
                                              "матрицу или откройте существующую (меню «Файл»)."),
                               QStringLiteral("Внимание"), Platform::Icon::Warning);
        return;
    }
    // What the assessor typed last belongs to the assessment: it goes into the file first.
    m_questions.StoreChangedComments(QStringLiteral("Экспорт не выполнен. "));
    const AssessmentRecord record = m_session.record();

    const QFileInfo assessment(m_session.filePath());
    Platform::FileDialogSettings settings{ExportFilter, QStringLiteral("Талвенор: Экспорт"),
                                          assessment.absolutePath(), QStringLiteral("csv"),
                                          exportBaseName(record) + QStringLiteral(".csv")};
    const std::optional<Platform::SaveChoice> choice = m_platformLayer.askSaveFileAndType(m_owner, settings);
    if (!choice)
        return;
    // Written over, the assessment would be lost: its data would become the export's.
    for (const QString& ownFile :
         {assessment.filePath(), m_session.contentPath(), m_session.templatePath()}) {
        if (samePath(choice->path, ownFile)) {
            m_messages.ShowError(
                QStringLiteral("Экспорт нельзя сохранить в файл «%1»: это файл программы или "
                               "оценки, и он был бы потерян. Выберите другое имя.")
                    .arg(QDir::toNativeSeparators(choice->path)));
            return;
        }
    }
    const QByteArray data =
        choice->typeIndex == JsonType ? assessmentsToJson({record}) : assessmentsToCsv({record});
    const QString problem = writeFileAtomically(choice->path, data);
    if (!problem.isEmpty()) {
        m_messages.ShowError(problem);
        return;
    }
    m_messages.ShowMessage(
        QStringLiteral("Оценка сохранена в файл «%1».").arg(QDir::toNativeSeparators(choice->path)),
        QStringLiteral("Экспорт"), Platform::Icon::Information);
}
