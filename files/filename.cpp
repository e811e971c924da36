#include "filename.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Files {

namespace {

constexpr qsizetype MaxNameBytes = 250; // 255 on most file systems; some room for a copy's suffix

bool forbidden(char16_t u)
{
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || QStringView(u"\\/:*?\"<>|").contains(QChar(u));
}

// Characters nobody sees (zero width, soft hyphen, byte order mark) or that reorder what is
// seen (the direction controls that make "exe.pdf" read as "fdp.exe").
bool invisible(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

QString withoutInvisible(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            if (QChar::category(code) != QChar::Other_Format) // tag characters hide text too
                kept.append(c).append(text[i + 1]);
            ++i;
        } else if (c.unicode() == 0x200D && !kept.isEmpty() && kept.back().isLowSurrogate()) {
            kept.append(c); // the joiner of an emoji sequence (a family, a profession) belongs to it
        } else if (!c.isSurrogate() && !invisible(c)) {
            kept.append(forbidden(c.unicode()) ? QLatin1Char('_') : c);
        }
    }
    return kept;
}

bool reservedOnWindows(const QString& name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9¹²³]|LPT[1-9¹²³]|CONIN\\$|CONOUT\\$)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Windows takes "CON.pdf" and "CON .pdf" for the device as well.
    return reserved.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

QString withoutTrailingDotsAndSpaces(QString text)
{
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The longest start of stem, in whole characters as a reader sees them, that fits with ending.
QString shortened(const QString& stem, const QString& ending)
{
    const qsizetype budget = MaxNameBytes - ending.toUtf8().size();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, stem);
    qsizetype length = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(stem).mid(length, next - length).toUtf8().size();
        if (bytes > budget)
            break;
        length = next;
    }
    return withoutTrailingDotsAndSpaces(stem.left(length));
}

} // namespace

QString cleanedName(const QString& text)
{
    QString name = withoutInvisible(text).simplified();
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    return name;
}

QString proposedName(const QString& stem, const QString& ending, const QString& fallback)
{
    const QString safeEnding = withoutInvisible(ending);
    QString safe = shortened(cleanedName(stem), safeEnding);
    if (safe.isEmpty())
        safe = shortened(cleanedName(fallback), safeEnding);
    if (reservedOnWindows(safe + safeEnding))
        safe.prepend(QLatin1Char('_'));
    return safe + safeEnding;
}

} // namespace Files
