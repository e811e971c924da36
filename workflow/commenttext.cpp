/*
 * Converts line ends by plain replacement in both directions; a lone CR stays as it is.
 */
#include "commenttext.h"

QString CommentForStore(const QString& boxText)
{
    QString text = boxText;
    // Existing pairs are folded first, or they would gain a second CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString CommentForBox(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
