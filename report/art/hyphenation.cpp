/*
 * Finds where a word may be broken by combining two sources: hyphens already in it and a fixed
 * list of marked words. The list is turned once into a hash from plain lower-case word to break
 * offsets. A lookup strips the surrounding punctuation, matches the rest as a whole and shifts the
 * offsets back to positions in the word as given.
 */
#include "hyphenation.h"

#include <QHash>

namespace {

// Syllable breaks of the long words of the captions and labels, marked with '|'. Only breaks that
// leave at least two letters on either side are listed, as Russian typesetting asks.
const char* const syllables[] = {
    "вы|ра|же|ние",      "дис|ком|фор|та", "ком|фор|та",       "про|яв|ля|ет",      "ин|те|рес",
    "про|тес|ту|ет",     "про|дол|жа|ет",  "дей|ствие",        "же|ла|ет",          "по|лу|чить",
    "боль|ше",           "при|вле|ка|ет",  "вни|ма|ние",       "от|ка|зы|ва|ет|ся", "от|кло|ня|ет",
    "про|сит",           "про|дол|жить",   "но|вое",           "де|ла|ет",          "пред|мет",
    "от|сут|ству|ю|щий", "тре|бу|ет",      "вни|ма|ния",       "де|мон|стри|ру|ет", "при|вя|зан|ность",
    "при|вет|ству|ет",   "пред|ла|га|ет",  "де|лит|ся",        "веж|ли|вые",        "фор|мы",
    "об|ще|ния",         "от|ве|ча|ет",    "за|кры|тые",       "во|про|сы",         "ва|ри|ан|та|ми",
    "за|да|ет",          "на|зы|ва|ет",    "пред|ме|ты",       "ком|мен|ти|ру|ет",  "не|на|ме|рен|ное",
    "по|ве|де|ние",      "на|ме|рен|ное",  "не|стан|дарт|ное", "стан|дарт|ное",     "об|ще|ние",
    "кон|крет|ные",      "сим|во|лы",      "аб|стракт|ные",    "со|ци|аль|ное",     "взаи|мо|дей|ствие",
    "по|лу|че|ние",      "ин|фор|ма|ция",  "ис|поль|зу|ет|ся", "ста|дии",           "ста|нов|ле|ния",
    "ус|во|е|но",
};

const QHash<QString, QList<int>>& syllableTable()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QHash<QString, QList<int>> table = [] {
        QHash<QString, QList<int>> result;
        for (const char* marked : syllables) {
            QString word;
            QList<int> breaks;
            for (const QChar c : QString::fromUtf8(marked)) {
                // A mark is not copied, so the size so far is the offset in the plain word:
                // "вы|ра|же|ние" gives "выражение" with 2, 4, 6.
                if (c == QLatin1Char('|'))
                    breaks << int(word.size());
                else
                    word += c;
            }
            result.insert(word, breaks);
        }
        return result;
    }();
    return table;
}

} // namespace

QList<int> wordBreaks(const QString& word)
{
    QList<int> breaks;
    // The letters of the word without the punctuation around it: "(с", "«нет»)", "Отказывается,".
    int first = 0;
    // Without any letter, first reaches the end, core is empty and no breaks result.
    while (first < word.size() && !word[first].isLetter())
        ++first;
    int end = int(word.size());
    while (end > first && !word[end - 1].isLetter())
        --end;
    const QString core = word.mid(first, end - first);

    for (int i = 0; i + 1 < core.size(); ++i) {
        if (core[i] == QLatin1Char('-'))
            breaks << first + i + 1;
    }
    // Each inflected form needs its own entry; an unlisted word adds nothing. For "(получить"
    // first is 1, so 2 and 4 become 3 and 5.
    for (int at : syllableTable().value(core.toLower()))
        breaks << first + at;
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}
