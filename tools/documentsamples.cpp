// Writes the report and comparison documents of the sample assessments into the folder given
// as the argument (report.pdf, comparison.pdf), the pages the README shows, and a report with
// a comment of 20,000 characters (long-comment.pdf) to look at how text runs over pages.
#include "comparisondocument.h"
#include "documenterror.h"
#include "documentfixture.h"
#include "reportdocument.h"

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
        AssessmentRecord longComment = documentfixture::sample();
        longComment.fields[8].comment = documentfixture::longComment(20000);
        saveReportDocument(longComment, folder.filePath(QStringLiteral("long-comment.pdf")));
    } catch (const DocumentError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
