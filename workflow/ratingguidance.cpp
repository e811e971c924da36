/*
 * Holds the guidance on rating a skill and lays it out in two forms. criteria() and the rule
 * functions are the single source of the core wording: plainText() wraps part of it for a tooltip,
 * while sections() adds the longer explanations and richText() turns those into HTML. Ratings are
 * named through RatingNames, so the guidance follows the names given there. Nothing is cached;
 * each call builds its text anew.
 */
#include "ratingguidance.h"

#include "ratingnames.h"

#include <QStringList>

namespace RatingGuidance {

namespace {

// A paragraph broken into lines of fewer than PlainTextColumns characters; a word longer
// than that stands on a line of its own. Lines after the first are indented by indent.
QStringList wrapped(const QString& paragraph, const QString& indent = QString())
{
    // Fills lines greedily: a word joins the current line while the result stays short enough,
    // otherwise the line is stored and the word starts the next.
    QStringList lines;
    QString line;
    // Runs of spaces collapse, as empty parts are skipped. A no-break space is not a split point,
    // so the words it joins stay on one line.
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // Were the limit 20, a line of 12 characters would take a word of 6 (19 with the space),
        // but a word of 7 would make 20 and move down. The indent is part of the line and counts
        // too. An empty line takes its word whatever the length, so no blank line is stored before
        // a long first word.
        if (!line.isEmpty() && candidate.size() >= PlainTextColumns) {
            lines << line;
            line = indent + word;
        } else {
            line = candidate;
        }
    }
    // The last line is still pending when the words run out; an empty paragraph has none and gives
    // an empty list.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString quotedRating(const Criterion& criterion)
{
    // richText() finds a rating's line by this same quoted form, so both must keep using this
    // function.
    return QStringLiteral("«%1»").arg(criterion.rating);
}

QString criterionLine(const Criterion& criterion)
{
    // richText() looks for this exact dash with its spaces after the name; changing it here alone
    // would lose the bold type there.
    return quotedRating(criterion) + QStringLiteral(" — ") + criterion.meaning;
}

// Where the tooltip's reader finds the rest.
QString moreLine()
{
    return QStringLiteral("Подробнее: «Помощь» → «Как оценивать».");
}

} // namespace

QString title()
{
    return QStringLiteral("Как оценивать");
}

QList<Criterion> criteria()
{
    // Listed from the lowest rating to the highest, the order in which both the tooltip and the
    // full text show them. The no-break spaces in the last meaning keep its "4 из 5" from being
    // split between lines.
    return {
        {RatingNames::of(0),
         QStringLiteral("за последний месяц ни разу или только повторял сразу за взрослым.")},
        {RatingNames::of(1),
         QStringLiteral("за последний месяц было, но верно хотя бы одно: изредка; только после "
                        "подсказки; только с одним человеком; только в одной ситуации.")},
        {RatingNames::of(2),
         QStringLiteral("сам, в большинстве подходящих случаев (примерно 4\u00a0из\u00a05), хотя бы с "
                        "двумя людьми и в двух ситуациях.")},
    };
}

QString promptRule()
{
    return QStringLiteral("Подсказка — это показ, называние, напоминание, помощь руками. Пауза, "
                          "вопрос, предложенный выбор — это повод, а не подсказка.");
}

QString doubtRule()
{
    return QStringLiteral("Если сомневаетесь между двумя оценками, выберите меньшую и напишите в "
                          "комментарии, что видели.");
}

QString whoIsYou()
{
    return QStringLiteral("«Вы» в вопросах — тот, кто лучше всех знает ребёнка. Если анкету "
                          "заполняет специалист, он расспрашивает этого человека или сам "
                          "наблюдает за ребёнком.");
}

QList<Section> sections()
{
    // The first section is assembled from the functions that plainText() also uses, so a change to
    // a criterion or to the prompt rule reaches both texts.
    QStringList core;
    for (const Criterion& criterion : criteria())
        core << criterionLine(criterion);
    core << promptRule() << doubtRule();

    // The order here is the reading order, as richText() walks the list from start to end. Each
    // entry is a heading followed by its paragraphs, and each string becomes one paragraph.
    return {
        {QStringLiteral("Оценка навыка"), core},
        {QStringLiteral("Повод — не подсказка"),
         {QStringLiteral("Многие навыки описаны вместе с поводом: вы замираете посреди игры, "
                         "задаёте вопрос, показываете два предмета. Если в ответ на такой повод "
                         "ребёнок действует сам, он действует без подсказки.")}},
        {QStringLiteral("Любой способ того же уровня"),
         {QStringLiteral("Пример в тексте навыка — только пример. Считается любой способ того же "
                         "уровня: другой жест, звук, картинка или предмет, а также любой способ "
                         "доступа — взгляд, сканирование, коммуникатор."),
          QStringLiteral("«Говорит» и «называет» значат слово в любой форме: устно, знаком "
                         "жестового языка, напечатанным словом, на коммуникаторе, на любом языке "
                         "семьи.")}},
        {QStringLiteral("Со слов или по наблюдению"),
         {QStringLiteral("Если оцениваете со слов близкого человека, попросите недавний "
                         "конкретный пример: когда это было и что именно ребёнок сделал. "
                         "Оценивайте по примеру, а не по общему впечатлению."),
          QStringLiteral("В комментарии к полю укажите источник: «со слов мамы», «видела на "
                         "занятии».")}},
        {QStringLiteral("Если повода не было"),
         {QStringLiteral("Создайте повод: прервите любимую игру, положите нужную вещь на виду, "
                         "но вне досягаемости, предложите выбор. Держите под рукой собственные "
                         "средства общения ребёнка: книгу, карточки, коммуникатор."),
          QStringLiteral("Оценивайте и по похожему случаю: просить «ещё» можно не только еды, но "
                         "и наклеек или щекотки. Если повода не бывает совсем, поставьте «Не "
                         "используется» и напишите в комментарии: «не было повода».")}},
        {QStringLiteral("Повторение и заученные фразы"),
         {QStringLiteral("Повторение сразу за взрослым не считается. Заученная фраза, которую "
                         "ребёнок всегда произносит целиком в одной и той же ситуации («нет, "
                         "спасибо», «как дела?»), считается одним словом, а не фразой.")}},
        {QStringLiteral("Проблемное поведение"),
         {QStringLiteral("Удар, крик, укус оцениваются, когда служат цели: отказаться, попросить, "
                         "позвать. Правила те же: «Усвоено» значит, что ребёнок так общается, а "
                         "не что это хорошо."),
          QStringLiteral("Сначала исключите боль и недомогание: внезапный крик или "
                         "самоповреждение бывают признаком боли. В комментарии опишите, что "
                         "именно ребёнок делает и как часто.")}},
        {QStringLiteral("Навык пройден или утрачен"),
         {QStringLiteral("Если ребёнок перерос навык и делает то же самое более зрелым способом "
                         "(не отталкивает, а говорит «нет»), ставьте «Усвоено», даже если за "
                         "месяц прежнего способа не было."),
          QStringLiteral("Если навык был, но пропал, оценивайте то, что есть сейчас, и напишите в "
                         "комментарии, когда он пропал.")}},
        {QStringLiteral("Клетка отчёта"),
         {QStringLiteral("Поле отчёта получает высшую оценку своих навыков: одна завышенная "
                         "оценка окрашивает всю клетку. Ставьте «Усвоено», только когда "
                         "уверены.")}},
        {QStringLiteral("Кто такие «вы»"), {whoIsYou()}},
    };
}

QString plainText()
{
    // The tooltip keeps to the three criteria and the prompt rule; the doubt rule and the other
    // sections are left to the full text that its last line points to.
    QStringList lines;
    for (const Criterion& criterion : criteria())
        lines += wrapped(criterionLine(criterion), QStringLiteral("    "));
    lines += wrapped(promptRule(), QStringLiteral("    "));
    // Added as it stands, without wrapping, so its length has to suit the tooltip by itself.
    lines += moreLine();
    return lines.join(QLatin1Char('\n'));
}

QString richText()
{
    // Fetched once before the loops, because each call to criteria() builds a new list.
    const QList<Criterion> ratings = criteria();
    QString html;
    for (const Section& section : sections()) {
        // Text is escaped before it enters the markup, so that a "<" or "&" in the wording is
        // displayed and not read as HTML.
        html += QStringLiteral("<h3>%1</h3>").arg(section.heading.toHtmlEscaped());
        for (const QString& paragraph : section.paragraphs) {
            QString shown = paragraph.toHtmlEscaped();
            // A rating's own line starts with its name, set in bold.
            for (const Criterion& criterion : ratings) {
                // The name is escaped like the paragraph so that its length matches the start of
                // shown. A name «A&B» has 5 characters but 9 once escaped, and cutting at 5 would
                // leave part of it behind the bold text.
                const QString name = quotedRating(criterion).toHtmlEscaped();
                // Tested on the unescaped paragraph, and with the dash, so that a paragraph which
                // merely opens with a quoted word, such as the one beginning «Вы», stays plain.
                // The two-argument arg() below substitutes in one pass and leaves any "%" followed
                // by a digit in the text alone.
                if (paragraph.startsWith(quotedRating(criterion) + QStringLiteral(" — ")))
                    shown = QStringLiteral("<b>%1</b>%2").arg(name, shown.mid(name.size()));
            }
            html += QStringLiteral("<p>%1</p>").arg(shown);
        }
    }
    return html;
}

} // namespace RatingGuidance
