#pragma once

#include <QString>
#include <QStringList>

// What the typing driver types into comment box number box, character by character ("\n" is
// the Return key): Cyrillic sentences with quotes, semicolons and digits, different per box.
inline QString typingScript(int box)
{
    static const QStringList sentences = {
        QStringLiteral("Тянется к чашке и смотрит на взрослого;"),
        QStringLiteral("говорит «ба-ба» 3 раза подряд."),
        QStringLiteral("На вопрос \"где мама?\" поворачивает голову"),
        QStringLiteral("(не всегда), ждёт паузы 2-3 секунды;"),
        QStringLiteral("жест «дай» — с опорой на руку."),
        QStringLiteral("Ёлка, ёжик: узнаёт на картинке 5 из 8!"),
    };
    QString text;
    for (int i = 0; text.size() < 20000; ++i) {
        text += sentences.at((i + 2 * box) % sentences.size());
        text += i % 4 == 3 ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}
