/*
 * Measures a questionnaire's texts with the window fonts and compares them in pixels with the
 * label sizes from the header. Each question's key, statement and question text are tested
 * independently, then its skills, so one question can yield several problems, in source order. The
 * limits are inclusive: a key 33 pixels wide passes and one of 34 is reported.
 */
#include "textfitcheck.h"

#include "windowfont.h"

#include <QFontMetrics>
#include <QRect>

namespace {

using Kind = ContentProblem::Kind;

// Height of the question text wrapped at the label's width; a single word wider than the
// label cannot wrap, so it counts as not fitting at all.
bool fitsQuestionLabel(const QFontMetrics& metrics, const QString& text)
{
    // The height of 100000 leaves wrapping practically unbounded, so the returned height is what
    // the text needs and not what the label offers.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, QuestionLabelWidth, 100000), Qt::TextWordWrap, text);
    return bounds.width() <= QuestionLabelWidth && bounds.height() <= QuestionLabelHeight;
}

} // namespace

ContentProblems checkTextFits(const Questionnaire& questionnaire)
{
    // The measurements hold only while these are the fonts the labels draw with: bold for key and
    // statement, normal for question and skill texts.
    const QFontMetrics normal(windowFont());
    const QFontMetrics bold(windowBoldFont());
    ContentProblems problems;
    for (const SourceQuestion& q : questionnaire.questions) {
        const int quidWidth = bold.horizontalAdvance(q.quid);
        if (quidWidth > QuidLabelWidth)
            problems.append(
                ContentProblem{Kind::QuidTooWide, q.line,
                               QStringLiteral("ключ «%1» шириной %2 пикс. не помещается в %3 пикс.")
                                   .arg(q.quid)
                                   .arg(quidWidth)
                                   .arg(QuidLabelWidth)});
        const int statementWidth = bold.horizontalAdvance(q.statement);
        if (statementWidth > StatementLabelWidth)
            problems.append(ContentProblem{Kind::StatementTooWide, q.line,
                                           QStringLiteral("Statement вопроса «%1» шириной %2 пикс. не "
                                                          "помещается в одну строку %3 пикс.")
                                               .arg(q.quid)
                                               .arg(statementWidth)
                                               .arg(StatementLabelWidth)});
        // Unlike the one-line labels, this one is judged by wrapped height as well as width, so
        // the message names the label's size and no measured value.
        if (!fitsQuestionLabel(normal, q.question))
            problems.append(
                ContentProblem{Kind::QuestionTooTall, q.line,
                               QStringLiteral("Question вопроса «%1» не помещается в поле %2 × %3 "
                                              "пикс.; сократите текст")
                                   .arg(q.quid)
                                   .arg(QuestionLabelWidth)
                                   .arg(QuestionLabelHeight)});
        // Skill problems carry the skill's own line, while the three above point to the question's
        // line.
        for (const SourceSkill& s : q.skills) {
            const int width = normal.horizontalAdvance(s.text);
            if (width > SkillLabelWidth)
                problems.append(ContentProblem{Kind::SkillTextTooWide, s.line,
                                               QStringLiteral("текст навыка шириной %1 пикс. не помещается в "
                                                              "строку %2 пикс. и будет обрезан")
                                                   .arg(width)
                                                   .arg(SkillLabelWidth)});
        }
    }
    return problems;
}
