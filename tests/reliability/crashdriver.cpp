// Rates skills and writes field comments without end, through the program's own store, for a
// test that kills it at random moments. Each write is announced on a line before it starts
// and confirmed by a line "D" once it returned, so the test knows what the file must hold.
//
//   crashdriver <assessment file> <seed> <number of skills>
//
// Lines: "READY", then "R <rowid> <rating>" or "C <field> <serial>", each followed by "D".
// A file the program would refuse gives "REFUSED <reason>" and exit code 2.
#include "assessmentfilecheck.h"
#include "assessmentstore.h"
#include "crashcomment.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    // Unbuffered: a line the test reads was written before the kill.
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: crashdriver <assessment file> <seed> <number of skills>\n", stderr);
        return 1;
    }
    const QString path = args.at(1);
    QRandomGenerator random(args.at(2).toUInt());
    const int skills = args.at(3).toInt();

    // Opened as the program opens a file: the check first, then the connection.
    AssessmentFileCheck check(path, QStringLiteral("dd.MM.yyyy"));
    check.run();
    const QString problem = check.problem();
    if (!problem.isEmpty()) {
        say("REFUSED " + problem.toUtf8());
        return 2;
    }
    try {
        AssessmentStore store;
        store.connect(path);
        say("READY");
        for (quint32 serial = 1;; ++serial) {
            if (serial % 4 == 0) {
                const int field = 1 + int(random.bounded(80));
                say("C " + QByteArray::number(field) + ' ' + QByteArray::number(serial));
                store.setFieldComment(field, crashComment(serial));
            } else {
                const int rowId = 1 + int(random.bounded(skills));
                const int rating = int(random.bounded(3));
                say("R " + QByteArray::number(rowId) + ' ' + QByteArray::number(rating));
                store.setValue(rowId, rating);
            }
            say("D");
        }
    } catch (const StoreError& error) {
        say("FAILED " + error.message().toUtf8());
        return 3;
    }
}
