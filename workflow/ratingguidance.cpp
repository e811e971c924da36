#include "ratingguidance.h"

#include "ratingnames.h"

#include <QStringList>

namespace RatingGuidance {

namespace {

// A paragraph broken into lines of fewer than PlainTextColumns characters; a word longer
// than that stands on a line of its own. Lines after the first are indented by indent.
QStringList wrapped(const QString& paragraph, const QString& indent = QString())
{
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && candidate.size() >= PlainTextColumns) {
            lines << line;
            line = indent + word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString quotedRating(const Criterion& criterion)
{
    return QStringLiteral("«%1»").arg(criterion.rating);
}

} // namespace

QString title()
{
    return QStringLiteral("Как оценивать");
}

QString lead()
{
    return QStringLiteral("Оценивайте каждый навык по тому, что ребёнок делает сейчас, "
                          "в последние недели.");
}

QList<Criterion> criteria()
{
    return {
        {RatingNames::of(0), QStringLiteral("вы ни разу не видели, чтобы ребёнок так делал.")},
        {RatingNames::of(1),
         QStringLiteral("ребёнок делает так иногда, с подсказкой или помощью, только с одним "
                        "человеком или только в одной обстановке.")},
        {RatingNames::of(2),
         QStringLiteral("ребёнок делает так сам, без подсказки, постоянно, с разными людьми "
                        "и в разных местах.")},
    };
}

QString doubtRule()
{
    return QStringLiteral("Если сомневаетесь между двумя оценками, выберите меньшую.");
}

QString whoIsYou()
{
    return QStringLiteral("«Вы» в вопросах — тот, кто лучше всех знает ребёнка. Если анкету "
                          "заполняет специалист, он расспрашивает этого человека или сам "
                          "наблюдает за ребёнком.");
}

QString plainText()
{
    QStringList lines = wrapped(lead());
    for (const Criterion& criterion : criteria())
        lines += wrapped(quotedRating(criterion) + QStringLiteral(" — ") + criterion.meaning,
                         QStringLiteral("    "));
    lines += wrapped(doubtRule());
    lines += wrapped(whoIsYou());
    return lines.join(QLatin1Char('\n'));
}

QString richText()
{
    QString html = QStringLiteral("<p>%1</p>").arg(lead().toHtmlEscaped());
    for (const Criterion& criterion : criteria())
        html += QStringLiteral("<p><b>%1</b> — %2</p>")
                    .arg(quotedRating(criterion).toHtmlEscaped(), criterion.meaning.toHtmlEscaped());
    html += QStringLiteral("<p>%1</p>").arg(doubtRule().toHtmlEscaped());
    html += QStringLiteral("<p>%1</p>").arg(whoIsYou().toHtmlEscaped());
    return html;
}

} // namespace RatingGuidance
