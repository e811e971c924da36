#include "documentcommands.h"

#include "assessorpostdialog.h"

#include "comparisoncheck.h"
#include "documenterror.h"
#include "documentfilename.h"
#include "documentfolder.h"
#include "errormessage.h"
#include "fileidentity.h"
#include "filereasons.h"
#include "outputfile.h"
#include "recordreader.h"
#include "reportdocument.h"
#include "storeerror.h"
#include "unMain.h"
#include "unMethods.h"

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

// False, after saying so, when no assessment file is open.
bool requireOpenFile(TfrmMain& form, const QString& refusal)
{
    if (form.session.isFileOpen())
        return true;
    form.ShowMessage(refusal, Attention, Platform::Icon::Warning);
    return false;
}

// The open assessment with the comments on screen stored first; nothing when its profile was
// never stored (a document without the child's name and dates is no document), after saying
// so.
std::optional<AssessmentRecord> openAssessment(TfrmMain& form)
{
    StoreChangedComments(form, QStringLiteral("Документ не составлен. "));
    if (!form.session.readProfile()) {
        form.ShowMessage(ErrorMessage::noProfileYet(form.session.filePath(), ErrorMessage::Where::Window),
                         Attention, Platform::Icon::Warning);
        return std::nullopt;
    }
    return form.session.record();
}

// What saveDocument() needs to know about one document.
struct DocumentToSave
{
    QByteArray pdf;
    QString proposedName;
    QString dialogTitle;
    QString savedText; // "... «%1»." with the path
    // The assessment files it is made from, which it must never replace.
    QStringList assessmentFiles;
};

// Asks where to save the document, proposing its name in the documents' folder, and writes it
// there atomically; then says where it lies and offers to open it. An existing file is replaced
// only when the user agrees, an assessment file never.
void saveDocument(TfrmMain& form, const DocumentToSave& document)
{
    const QString assessmentFile = form.session.filePath();
    DocumentFolder folder(form.platform);
    const std::optional<QString> path = form.platform.askSaveFileName(
        &form, {PdfFilter, document.dialogTitle, folder.proposed(assessmentFile), QStringLiteral("pdf"),
                document.proposedName});
    if (!path)
        return;
    if (QFileInfo::exists(*path)) {
        if (Files::isOneOf(*path, document.assessmentFiles)) {
            form.ShowMessage(FileReasons::wouldReplaceRecord(*path), Attention, Platform::Icon::Warning);
            return;
        }
        if (!form.platform.askToProceed(
                &form, QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(shown(*path)), Attention,
                QStringLiteral("Заменить")))
            return;
    }
    QString reason;
    if (!Files::replace(*path, document.pdf, &reason, document.assessmentFiles))
        throw DocumentError(reason);
    folder.remember(*path, assessmentFile);

    const bool open = form.platform.showMessageWithAction(
        &form, document.savedText.arg(shown(*path)), QStringLiteral("Уведомление"),
        Platform::Icon::Information, QStringLiteral("Открыть"));
    if (open && !form.platform.openFile(*path))
        form.ShowMessage(QStringLiteral("Не удалось открыть файл «%1»: в системе не нашлось программы "
                                        "для просмотра PDF. Откройте файл из папки сами.")
                             .arg(shown(*path)),
                         Attention, Platform::Icon::Warning);
}

const QString NoFileForReport =
    QStringLiteral("Файл оценки не открыт, отчет составить не из чего. Создайте новую оценку или откройте "
                   "существующую, затем повторите.");

} // namespace

void SaveReportDocument(TfrmMain& form)
{
    if (!requireOpenFile(form, NoFileForReport))
        return;
    const std::optional<AssessmentRecord> record = openAssessment(form);
    if (!record)
        return;
    saveDocument(form, {reportDocumentPdf(*record, rememberedAssessorPost(form.platform)),
                        reportFileName(record->profile),
                        QStringLiteral("Талвенор: Сохранить отчет"),
                        QStringLiteral("Отчет сохранен в файл «%1»."),
                        {record->file}});
}

void PrintReportDocument(TfrmMain& form)
{
    if (!requireOpenFile(form, NoFileForReport))
        return;
    const std::optional<AssessmentRecord> record = openAssessment(form);
    if (!record)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The dialog shows the page the document is laid out on; the print queue shows its name.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The whole name: a print dialog that proposes a file drops what follows the last dot,
    // which would otherwise be the year.
    printer.setDocName(reportFileName(record->profile));
    if (!form.platform.askPrint(&form, printer))
        return;
    const AssessorPost post = rememberedAssessorPost(form.platform);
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

void CompareWithOtherAssessment(TfrmMain& form)
{
    if (!requireOpenFile(form, QStringLiteral("Файл оценки не открыт, сравнивать не с чем. Откройте "
                                              "одну из оценок ребенка, затем выберите другую для "
                                              "сравнения.")))
        return;
    StoreChangedComments(form, QStringLiteral("Сравнение не выполнено. "));
    const std::optional<QString> otherPath = form.platform.askOpenFileName(
        &form, {MatrixFilter, QStringLiteral("Талвенор: Сравнить с другой оценкой"),
                QFileInfo(form.session.filePath()).absolutePath(), QStringLiteral("tlv"), QString()});
    if (!otherPath)
        return;

    const AssessmentRecord current = form.session.record();
    AssessmentRecord other;
    try {
        other = readAssessmentRecord(form.session.contentPath(), *otherPath, form.session.shortDateFormat());
    } catch (const StoreError& error) {
        form.ShowError(error.message() + QStringLiteral(" Выберите другой файл оценки."));
        return;
    }

    const ComparisonCheck check = checkComparison(current, other);
    if (!check.refusal.isEmpty()) {
        form.ShowMessage(check.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    if (!check.differentChildren.isEmpty() &&
        !form.platform.askToProceed(&form,
                                    check.differentChildren + QStringLiteral(" Сравнить их все равно?"),
                                    Attention, QStringLiteral("Сравнить")))
        return;
    const ComparisonOutcome comparison =
        compareAssessments(current, other, DifferentChildren::Compare, rememberedAssessorPost(form.platform));
    if (!comparison.refusal.isEmpty()) {
        form.ShowMessage(comparison.refusal, Attention, Platform::Icon::Warning);
        return;
    }
    saveDocument(form, {comparison.pdf,
                        comparison.fileName,
                        QStringLiteral("Талвенор: Сохранить сравнение"),
                        QStringLiteral("Сравнение сохранено в файл «%1»."),
                        {current.file, other.file}});
}
