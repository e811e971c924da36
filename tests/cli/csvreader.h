#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A strict RFC 4180 reader for the tests: rows end in CR LF, cells are separated by ";", a
// quoted cell may hold anything with its quotes doubled. Anything else (a lone CR or LF between
// cells, a quote inside an unquoted cell, text after a closing quote, a last row without CR LF)
// is an error, so that a test sees every slip of the writer.
struct CsvTable
{
    QList<QStringList> rows;
    QList<QList<bool>> quoted; // for each cell of rows: whether it stood in quotes
    QString error;             // empty when the text was read whole
};

inline CsvTable readCsv(const QByteArray& bytes)
{
    CsvTable table;
    const QString text = QString::fromUtf8(bytes);
    QStringList row;
    QList<bool> rowQuoted;
    QString cell;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto fail = [&](const QString& why) {
        table.error = QStringLiteral("%1 at %2").arg(why).arg(i);
        return table;
    };
    if (n == 0)
        return table;
    while (i < n) {
        cell.clear();
        rowQuoted.append(text[i] == QLatin1Char('"'));
        if (text[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return fail(QStringLiteral("unterminated quoted cell"));
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(';') && text[i] != QLatin1Char('\r') &&
                   text[i] != QLatin1Char('\n')) {
                if (text[i] == QLatin1Char('"'))
                    return fail(QStringLiteral("quote inside an unquoted cell"));
                cell += text[i++];
            }
        }
        row.append(cell);
        if (i < n && text[i] == QLatin1Char(';')) {
            ++i;
            if (i == n)
                return fail(QStringLiteral("text ends after a separator"));
            continue;
        }
        if (i + 1 < n && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n')) {
            i += 2;
            table.rows.append(row);
            table.quoted.append(rowQuoted);
            row.clear();
            rowQuoted.clear();
            continue;
        }
        return fail(QStringLiteral("expected ; or CR LF"));
    }
    if (!row.isEmpty())
        return fail(QStringLiteral("last row without CR LF"));
    return table;
}
