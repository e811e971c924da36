// Writes the report, comparison and history documents of the sample assessments into the folder
// given as the argument (report.pdf, comparison.pdf, history.pdf), the pages the README shows,
// and a report with a comment of 20,000 characters (long-comment.pdf) to look at how text runs
// over pages.
#include "comparisondocument.h"
#include "documenterror.h"
#include "documentfixture.h"
#include "historydocument.h"
#include "reportdocument.h"
#include "reportfields.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "Использование: talvenor_document_samples ПАПКА" << Qt::endl;
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    try {
        saveReportDocument(documentfixture::sample(), folder.filePath(QStringLiteral("report.pdf")));
        saveComparisonDocument(documentfixture::sample(), documentfixture::sampleLater(),
                               folder.filePath(QStringLiteral("comparison.pdf")));
        // The child over two years: a year before the sample, the sample, half a year on and a
        // year on again, unevenly spaced as assessments are.
        AssessmentRecord earlier = documentfixture::sample();
        earlier.profile.assessmentDate = QDate(2023, 5, 10);
        earlier.file = QStringLiteral("/home/assessor/Иванов, май 2023.tlv");
        for (FieldRecord& field : earlier.fields) {
            const int level = cellText(field.num).level;
            if (level >= 3 && field.value > 0 && field.num % 3 != 0)
                documentfixture::setValue(field, field.value - 1);
            field.comment.clear();
        }
        AssessmentRecord latest = documentfixture::sampleLater();
        latest.profile.assessmentDate = QDate(2025, 11, 26);
        latest.file = QStringLiteral("/home/assessor/Иванов, ноябрь 2025.tlv");
        for (FieldRecord& field : latest.fields) {
            const int level = cellText(field.num).level;
            if ((level == 5 || level == 6) && field.value < 2 && field.num % 2 == 1)
                documentfixture::setValue(field, field.value + 1);
        }
        saveHistoryDocument({earlier, documentfixture::sample(), documentfixture::sampleLater(), latest},
                            folder.filePath(QStringLiteral("history.pdf")));
        AssessmentRecord longComment = documentfixture::sample();
        longComment.fields[8].comment = documentfixture::longComment(20000);
        saveReportDocument(longComment, folder.filePath(QStringLiteral("long-comment.pdf")));
    } catch (const DocumentError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
