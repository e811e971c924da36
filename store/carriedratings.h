#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

// The ratings a new assessment of the same child took over from the assessment before it and
// the assessor has not looked at since. They live in a table of the file's own, CarriedRatings,
// beside the four tables of the design, whose meaning it does not change: a carried rating is a
// rating of User like any other, so a program that knows nothing of the table reads the file as
// it is. One row per carried rating: the rating row it stands in (the rowid of User), the skill's
// stable key (empty where the questionnaire has none) and the date of the assessment it came
// from, as yyyy-MM-dd. A file without the table has no carried ratings.
namespace CarriedRatings {

struct Mark
{
    int row = 0;
    QString key;
    QDate from;
};

// Makes the table in the file the connection holds, when it has none.
void createTable(DbConnection& connection);
// Marks the rating of row as carried from the assessment of date from. The table must exist.
void mark(DbConnection& connection, const Mark& mark);
// Every mark, by row; empty when the file has no such table.
QVector<Mark> read(DbConnection& connection);
// Takes the marks of the rows given off (the assessor set or confirmed those ratings); gives how
// many were taken off. A file without the table has nothing to take off.
int clear(DbConnection& connection, const QVector<int>& rows);

} // namespace CarriedRatings
