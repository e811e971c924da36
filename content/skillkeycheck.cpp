/*
 * Checks skill keys in two stages: readPublishedRevisions turns a folder of numbered files into a
 * list of parsed revisions, and checkSkillKeys holds a source questionnaire against such a list.
 * The list has to ascend by number, because its last element is taken as the newest revision and
 * both the search for retired keys and the field lookup of merges walk it from old to new. The
 * helpers flatten a questionnaire into its skills in source order and return problem lists that
 * the callers concatenate, so one run can report several kinds of problem at once.
 */
#include "skillkeycheck.h"

#include "questionnaireparser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

// Takes the file first, while ContentProblem has it as its last field; the problems built without
// this helper leave it at its default.
ContentProblem problemIn(const QString& file, ContentProblem::Kind kind, int line, const QString& message)
{
    return ContentProblem{kind, line, message, file};
}

// The pointers lead into the questionnaire's own lists, so they hold only while it lives and its
// questions and skills stay unchanged. Question order, then skill order, is kept, and keySequence
// relies on that.
QList<const SourceSkill*> skillsOf(const Questionnaire& questionnaire)
{
    QList<const SourceSkill*> skills;
    for (const SourceQuestion& q : questionnaire.questions)
        for (const SourceSkill& s : q.skills)
            skills.append(&s);
    return skills;
}

// Present and unique within one source.
ContentProblems keysOfOneSource(const Questionnaire& questionnaire, const QString& file,
                                bool keysRequired = true)
{
    ContentProblems problems;
    QHash<QString, int> firstLine;
    for (const SourceSkill* skill : skillsOf(questionnaire)) {
        // Without keysRequired a keyless skill is passed over, but keys that are present are still
        // compared for duplicates.
        if (skill->key.isEmpty() && !keysRequired)
            continue;
        if (skill->key.isEmpty()) {
            problems.append(problemIn(file, ContentProblem::Kind::KeyMissing, skill->line,
                                      QStringLiteral("у навыка нет ключа: строка навыка имеет вид "
                                                     "«Ключ | Поле | Категория | Текст», например "
                                                     "«s123 | %1 | %2 | …»")
                                          .arg(skill->fieldNum)
                                          .arg(skill->category)));
            continue;
        }
        if (const auto seen = firstLine.constFind(skill->key); seen != firstLine.cend()) {
            problems.append(problemIn(file, ContentProblem::Kind::DuplicateKey, skill->line,
                                      QStringLiteral("ключ «%1» уже есть у навыка в строке %2: у каждого "
                                                     "навыка свой ключ")
                                          .arg(skill->key)
                                          .arg(*seen)));
            continue;
        }
        firstLine.insert(skill->key, skill->line);
    }
    return problems;
}

// Empty and repeated keys stay in the list, so index i is the key of the i-th skill and two lists
// can be compared row by row.
QStringList keySequence(const Questionnaire& questionnaire)
{
    QStringList keys;
    for (const SourceSkill* skill : skillsOf(questionnaire))
        keys << skill->key;
    return keys;
}

// One revision in the order of the history: its number, file (empty for the source checked) and
// questionnaire.
struct HistoryEntry
{
    int number = 0;
    QString file;
    // Not owned, and dereferenced without a null test, so an entry needs a questionnaire that
    // outlives the history.
    const Questionnaire* questionnaire = nullptr;
};

// A key present in one revision and absent from a later one is retired from that later one on.
ContentProblems retiredKeysReused(const QList<HistoryEntry>& history)
{
    ContentProblems problems;
    struct Seen
    {
        int lastRevision = 0;
        int retiredIn = 0; // the first revision after lastRevision that lacks it; 0 while in use
    };
    QHash<QString, Seen> seen;
    QSet<QString> previous;
    for (const HistoryEntry& entry : history) {
        QSet<QString> current;
        for (const SourceSkill* skill : skillsOf(*entry.questionnaire)) {
            if (skill->key.isEmpty())
                continue;
            current.insert(skill->key);
            const auto found = seen.constFind(skill->key);
            if (found != seen.cend() && found->retiredIn > 0)
                problems.append(problemIn(
                    entry.file, ContentProblem::Kind::RetiredKeyReused, skill->line,
                    QStringLiteral("ключ «%1» выведен из употребления: он был в редакции %2 и убран в "
                                   "редакции %3, а выведенный ключ не используется снова. Дайте навыку "
                                   "новый ключ (следующий номер после самого большого из всех редакций)")
                        .arg(skill->key)
                        .arg(found->lastRevision)
                        .arg(found->retiredIn)));
        }
        // A key is retired at the first step from a revision that has it to one that lacks it;
        // previous must therefore still hold the preceding entry's keys here and is replaced only
        // at the end of the pass.
        for (auto it = seen.begin(); it != seen.end(); ++it)
            if (it->retiredIn == 0 && previous.contains(it.key()) && !current.contains(it.key()))
                it->retiredIn = entry.number;
        for (const QString& key : current) {
            // The lookup creates the record of a key met for the first time. For a retired key
            // lastRevision stays frozen, so that later messages name the revision before its
            // removal.
            Seen& s = seen[key];
            if (s.retiredIn == 0)
                s.lastRevision = entry.number;
        }
        previous = current;
    }
    return problems;
}

// A merge joins a retired key to a skill of the source in the same field, so that carrying the
// higher rating only repeats what the report cell showed. A merge once declared stays declared:
// files of every earlier revision still need it.
ContentProblems mergesOf(const Questionnaire& source, const QList<PublishedRevision>& published)
{
    ContentProblems problems;
    QHash<QString, int> currentField;
    for (const SourceSkill* skill : skillsOf(source))
        currentField.insert(skill->key, skill->fieldNum);
    // Later revisions overwrite earlier ones: a key in field 8 in revision 1 and in field 13 in
    // revision 2 ends up with 13.
    QHash<QString, int> lastField; // the field of each key in the last revision that had it
    for (const PublishedRevision& revision : published)
        for (const SourceSkill* skill : skillsOf(revision.questionnaire))
            lastField.insert(skill->key, skill->fieldNum);
    // Built from all merge lines before any is checked, so a chain can be followed whatever the
    // order of its lines.
    QHash<QString, QString> into;
    for (const KeyMerge& merge : source.merges)
        into.insert(merge.from, merge.into);

    QSet<QString> seen;
    for (const KeyMerge& merge : source.merges) {
        const auto bad = [&](const QString& why) {
            // The three-string arg fills its places in one pass, so a percent sign inside a key or
            // the reason is not taken for another placeholder.
            problems.append(
                ContentProblem{ContentProblem::Kind::KeyMergeInvalid, merge.line,
                               QStringLiteral("объединение «%1 > %2»: %3").arg(merge.from, merge.into, why)});
        };
        if (seen.contains(merge.from)) {
            bad(QStringLiteral("ключ «%1» уже объединён выше: оценка переходит к одному навыку")
                    .arg(merge.from));
            continue;
        }
        seen.insert(merge.from);
        if (currentField.contains(merge.from)) {
            bad(QStringLiteral("ключ «%1» есть в анкете; объединяют только выведенный ключ").arg(merge.from));
            continue;
        }
        if (!lastField.contains(merge.from)) {
            bad(QStringLiteral("ключа «%1» нет ни в одной опубликованной редакции").arg(merge.from));
            continue;
        }
        // Follow a chain (an older merge into a key merged since) to the skill that holds it now.
        QString target = merge.into;
        // Remembers the visited keys so that a circle ends: for «a > b» and «b > a» the walk goes
        // from b back to a, stops there, and a is reported below as missing from the source.
        QSet<QString> chain{merge.from};
        while (!currentField.contains(target) && into.contains(target) && !chain.contains(target)) {
            chain.insert(target);
            target = into.value(target);
        }
        if (!currentField.contains(target)) {
            bad(QStringLiteral("ключа «%1» нет среди навыков анкеты").arg(target));
            continue;
        }
        // Compares the end of the chain, not merge.into: with s5 > s9 and s9 > s12, the field of
        // s12 in the source must equal the last published field of s5.
        if (currentField.value(target) != lastField.value(merge.from))
            bad(QStringLiteral("навыки в разных полях (%1 и %2): оценку переносят только внутри поля, "
                               "иначе клетка отчёта получила бы то, чего не показывала")
                    .arg(lastField.value(merge.from))
                    .arg(currentField.value(target)));
    }
    // Applies only to a source newer than the last published revision. Lines are matched by the
    // key merged from, and since the missing line has no place in the source, the problem points
    // to its revision line.
    if (!published.isEmpty() && source.revision > published.constLast().number) {
        for (const KeyMerge& merge : published.constLast().questionnaire.merges)
            if (!into.contains(merge.from))
                problems.append(ContentProblem{
                    ContentProblem::Kind::KeyMergeInvalid, source.revisionLine,
                    QStringLiteral("редакция %1 объединила «%2 > %3», а здесь этой строки нет: файлы "
                                   "прежних редакций всё ещё переносят оценки по ней")
                        .arg(published.constLast().number)
                        .arg(merge.from, merge.into)});
    }
    return problems;
}

} // namespace

// The pattern in readPublishedRevisions has to accept the names built here; change both together.
QString publishedRevisionFileName(int number)
{
    return QStringLiteral("questionnaire-%1.txt").arg(number);
}

PublishedRevisions readPublishedRevisions(const QString& folder)
{
    PublishedRevisions result;
    const QDir dir(folder);
    // The empty name is tested on its own because QDir takes it for the current directory, which
    // does exist.
    if (folder.isEmpty() || !dir.exists())
        return result;
    static const QRegularExpression namePattern(QStringLiteral("^questionnaire-([0-9]+)\\.txt$"));
    // Sorted by number, since a listing by name would put questionnaire-10.txt before
    // questionnaire-2.txt and the gap test below would fail.
    QMap<int, QString> byNumber;
    for (const QString& name : dir.entryList({QStringLiteral("questionnaire-*.txt")}, QDir::Files)) {
        const QRegularExpressionMatch match = namePattern.match(name);
        // toInt gives 0 for digits that overflow an int, so such a name is ignored like number 0.
        if (match.hasMatch() && match.captured(1).toInt() > 0)
            byNumber.insert(match.captured(1).toInt(), dir.filePath(name));
    }
    int expected = 1;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it, ++expected) {
        // With files 1, 2 and 4, the third pass expects 3, reports the gap against file 4 and
        // stops; revisions 1 and 2 stay in the result.
        if (it.key() != expected) {
            result.problems.append(
                problemIn(it.value(), ContentProblem::Kind::RevisionOrder, 0,
                          QStringLiteral("нет опубликованной редакции %1 (%2): редакции идут подряд с первой")
                              .arg(expected)
                              .arg(publishedRevisionFileName(expected))));
            break;
        }
        const ParsedQuestionnaire parsed = readQuestionnaireFile(it.value());
        for (ContentProblem problem : parsed.problems) {
            problem.file = it.value();
            result.problems.append(problem);
        }
        // A file with syntax problems is left out of the revisions, yet the loop still advances
        // expected, so it is not reported as a gap as well.
        if (!parsed.problems.isEmpty())
            continue;
        if (parsed.questionnaire.revision != it.key())
            result.problems.append(problemIn(
                it.value(), ContentProblem::Kind::RevisionMissing, parsed.questionnaire.revisionLine,
                QStringLiteral("файл опубликованной редакции %1 должен начинаться строкой «Revision: %1»")
                    .arg(it.key())));
        result.problems += keysOfOneSource(parsed.questionnaire, it.value());
        // Revisions with a wrong number line or key problems are kept too, under the number from
        // the file name, so a caller has to look at problems as well as revisions.
        result.revisions.append({it.key(), it.value(), parsed.questionnaire});
    }
    return result;
}

ContentProblems checkSkillKeys(const Questionnaire& source, const QList<PublishedRevision>& published,
                               ValidationScope scope)
{
    const bool complete = scope == ValidationScope::Complete;
    ContentProblems problems = keysOfOneSource(source, QString(), complete);
    // Without a number the source has no place in the history, so both scopes stop here; a draft
    // returns just its duplicate keys.
    if (source.revision < 1) {
        if (!complete)
            return problems;
        problems.append(ContentProblem{ContentProblem::Kind::RevisionMissing, 0,
                                       QStringLiteral("нет строки «Revision: N» с номером редакции анкеты "
                                                      "перед первым вопросом")});
        return problems;
    }

    QList<HistoryEntry> history;
    for (const PublishedRevision& revision : published)
        history.append({revision.number, revision.path, &revision.questionnaire});
    const int last = published.isEmpty() ? 0 : published.constLast().number;
    if (last > 0 && source.revision == last) {
        // The source is the published revision: a file made from either must read alike.
        const QStringList publishedKeys = keySequence(published.constLast().questionnaire);
        const QStringList sourceKeys = keySequence(source);
        if (publishedKeys != sourceKeys) {
            const QList<const SourceSkill*> skills = skillsOf(source);
            int row = 0;
            // Finds the first differing row: published s1, s2, s3 against s1, s3 gives row 1,
            // reported as skill 2. If the source merely ends early, row equals its skill count and
            // there is no skill line to name, hence the fallback to the revision line.
            while (row < publishedKeys.size() && row < sourceKeys.size() &&
                   publishedKeys.at(row) == sourceKeys.at(row))
                ++row;
            const int line = row < skills.size() ? skills.at(row)->line : source.revisionLine;
            problems.append(ContentProblem{
                ContentProblem::Kind::KeysChanged, line,
                QStringLiteral("навыки не совпадают с опубликованной редакцией %1 (%2): с навыка %3 иные "
                               "ключи или их порядок. Файлы оценки этой редакции хранят оценки по номерам "
                               "строк, поэтому изменённая анкета — новая редакция: поставьте «Revision: %4»")
                    .arg(last)
                    .arg(published.constLast().path)
                    .arg(row + 1)
                    .arg(last + 1)});
        }
    } else if (source.revision != last + 1) {
        // With nothing published last is 0, so only revision 1 passes; with last at 3, both 3 and
        // 4 pass and 5 lands here. The history and merge checks are then skipped, as they depend
        // on where the source stands.
        problems.append(ContentProblem{
            ContentProblem::Kind::RevisionOrder, source.revisionLine,
            last == 0
                ? QStringLiteral("редакция %1, но опубликованных редакций нет: первая — «Revision: 1»")
                      .arg(source.revision)
                : QStringLiteral("редакция %1 не следует за опубликованными: последняя опубликованная — %2, "
                                 "так что анкета — либо она сама («Revision: %2»), либо следующая "
                                 "(«Revision: %3»)")
                      .arg(source.revision)
                      .arg(last)
                      .arg(last + 1)});
        return problems;
    } else {
        // Only a new revision joins the history, at its end; a source equal to the last published
        // one is already represented there.
        history.append({source.revision, QString(), &source});
    }
    problems += retiredKeysReused(history);
    problems += mergesOf(source, published);
    return problems;
}
