#include "documentfilename.h"

#include "recordcomparison.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int maxNameBytes = 250; // 255 on most file systems; some room for a copy's suffix

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.simplified().isEmpty())
            kept << part.simplified();
    return kept.join(QLatin1Char(' '));
}

QString replaceForbidden(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || QStringView(u"\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return text;
}

bool reservedOnWindows(const QString& stem)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(stem.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

// The longest start of stem that fits with ending, never half a surrogate pair.
QString shortened(const QString& stem, const QString& ending)
{
    const qsizetype budget = maxNameBytes - ending.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype length = 0;
    while (length < stem.size()) {
        const bool pair = stem[length].isHighSurrogate() && length + 1 < stem.size();
        const qsizetype next = length + (pair ? 2 : 1);
        bytes += stem.mid(length, next - length).toUtf8().size();
        if (bytes > budget)
            break;
        length = next;
    }
    QString kept = stem.left(length);
    while (kept.endsWith(QLatin1Char(' ')) || kept.endsWith(QLatin1Char('.')))
        kept.chop(1);
    return kept;
}

} // namespace

QString safeFileName(const QString& stem, const QString& ending, const QString& fallback)
{
    QString safe = replaceForbidden(stem).simplified();
    while (safe.startsWith(QLatin1Char('.')) || safe.startsWith(QLatin1Char(' ')))
        safe.remove(0, 1);
    const QString safeEnding = replaceForbidden(ending);
    safe = shortened(safe, safeEnding);
    if (safe.isEmpty())
        safe = fallback;
    if (reservedOnWindows(safe + safeEnding))
        safe.prepend(QLatin1Char('_'));
    return safe + safeEnding;
}

QString reportFileName(const ProfileRecord& profile)
{
    const QString date = dateText(profile.assessmentDate);
    const QString ending = (date.isEmpty() ? QString() : QLatin1Char(' ') + date) + QStringLiteral(".pdf");
    return safeFileName(joined({profile.childSurname, profile.childName}), ending, QStringLiteral("Отчет"));
}

QString comparisonFileName(const AssessmentRecord& a, const AssessmentRecord& b)
{
    const auto [earlier, later] = inDateOrder(a, b);
    const QString dates =
        joined({dateText(earlier->profile.assessmentDate), dateText(later->profile.assessmentDate)})
            .replace(QLatin1Char(' '), QStringLiteral(" - "));
    const QString ending = (dates.isEmpty() ? QString() : QLatin1Char(' ') + dates) + QStringLiteral(".pdf");
    const QString child = joined({later->profile.childSurname, later->profile.childName});
    if (child.isEmpty())
        return safeFileName(QStringLiteral("Сравнение"), ending, QString());
    return safeFileName(child, QStringLiteral(" сравнение") + ending, QStringLiteral("Сравнение"));
}
