// Another process writing an assessment file while the command line reads it, as a window
// does while the assessor rates skills.
//   ratingwriter FILE hold         begins a write transaction with a rating changed, prints
//                                  "held" and keeps it open until standard input closes
//   ratingwriter FILE write MS     changes ratings, a write every few milliseconds, for MS
//                                  milliseconds, then prints how many it wrote
//   ratingwriter FILE sweep MS     sets the first 60 ratings to one value per save (1, then 2,
//                                  then 1…), a save every few milliseconds, for MS milliseconds
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    try {
        TestDb::Connection db(args.at(1));
        if (args.at(2) == QLatin1String("hold")) {
            // Unsynced, SQLite marks the journal as a whole one at once: the state every save
            // passes through while it commits, here held as long as the test needs.
            db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            db.exec(QStringLiteral("BEGIN IMMEDIATE"));
            db.exec(QStringLiteral("UPDATE User SET Value = (Value + 1) % 3 WHERE rowid IN "
                                   "(SELECT rowid FROM User ORDER BY rowid LIMIT 20)"));
            std::printf("held\n");
            std::fflush(stdout);
            char buffer[64];
            while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
            }
            db.exec(QStringLiteral("ROLLBACK"));
            return 0;
        }
        const qint64 ms = args.value(3).toLongLong();
        const bool sweep = args.at(2) == QLatin1String("sweep");
        QElapsedTimer timer;
        timer.start();
        int written = 0;
        while (timer.elapsed() < ms) {
            if (sweep) {
                // One statement, one save: every reader sees all 60 of one value.
                db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid <= 60"), {1 + written % 2});
                ++written;
                QThread::msleep(2);
                continue;
            }
            db.exec(QStringLiteral("UPDATE User SET Value = (Value + 1) % 3 WHERE rowid = "
                                   "(SELECT rowid FROM User ORDER BY rowid LIMIT 1 OFFSET ?)"),
                    {written % 50});
            ++written;
            // As fast as anyone rates in a window, and faster.
            QThread::msleep(5);
        }
        std::printf("%d\n", written);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ratingwriter: %s\n", error.what());
        return 1;
    }
}
