// Another program using an assessment file through the program's own workflow, for the tests in
// which two programs meet one file.
//   storedriver update CONTENT FILE          brings FILE up to date; prints "moved N" or
//                                            "current" (another update came first)
//   storedriver cycle CONTENT FILE ORIGINAL N  N times: puts ORIGINAL's ratings, yes rows and
//                                            stamp back into FILE in one transaction, then
//                                            brings FILE up to date; prints the rounds done
#include "revisionupdate.h"
#include "storeerror.h"
#include "testdb.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

void putBack(const QString& file, const QString& original)
{
    const int version = TestDb::value(original, QStringLiteral("PRAGMA user_version")).toInt();
    const int applicationId = TestDb::value(original, QStringLiteral("PRAGMA application_id")).toInt();
    TestDb::Connection db(file);
    db.exec(QStringLiteral("ATTACH DATABASE ? AS original"), {original});
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db.exec(QStringLiteral("DELETE FROM main.User"));
    db.exec(QStringLiteral("INSERT INTO main.User (rowid, Value) SELECT rowid, Value FROM original.User"));
    db.exec(QStringLiteral("DELETE FROM main.Yes"));
    db.exec(QStringLiteral("INSERT INTO main.Yes (rowid, QUID, State) SELECT rowid, QUID, State "
                           "FROM original.Yes"));
    db.exec(QStringLiteral("PRAGMA main.application_id = %1").arg(applicationId));
    db.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
    db.exec(QStringLiteral("COMMIT"));
    db.exec(QStringLiteral("DETACH DATABASE original"));
}

QString update(const QString& content, const QString& file)
{
    const RevisionUpdateResult result = updateToCurrentRevision(content, file);
    return result.alreadyCurrent ? QStringLiteral("current")
                                 : QStringLiteral("moved %1").arg(result.movedRatings);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        const QString verb = args.at(1);
        if (verb == QLatin1String("update")) {
            std::printf("%s\n", qPrintable(update(args.at(2), args.at(3))));
        } else if (verb == QLatin1String("cycle") && args.size() == 6) {
            const int rounds = args.at(5).toInt();
            for (int round = 0; round < rounds; ++round) {
                putBack(args.at(3), args.at(4));
                update(args.at(2), args.at(3));
            }
            std::printf("%d\n", rounds);
        } else {
            return 2;
        }
        std::fflush(stdout);
        return 0;
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "storedriver: %s\n", error.what());
        return 1;
    }
}
