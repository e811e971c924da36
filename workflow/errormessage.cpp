/*
 * Builds each sentence afresh from its arguments and keeps no state; for an exception the dynamic
 * type decides, our own UserError being tried before the general cases.
 */
#include "errormessage.h"

#include "usererror.h"

#include <QDir>

#include <new>

namespace ErrorMessage {

QString of(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so any other
    // exception falls through to the tests below.
    if (const auto* ours = dynamic_cast<const UserError*>(&error))
        return ours->message();
    const QString words = QString::fromUtf8(error.what());
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return QStringLiteral("Не хватает памяти, чтобы выполнить действие. Закройте другие "
                              "программы и повторите (%1).")
            .arg(words);
    return QStringLiteral("Действие прервано непредвиденной ошибкой программы. Повторите его; если "
                          "ошибка повторится, перезапустите программу (%1).")
        .arg(words);
}

QString unknown()
{
    return QStringLiteral("Действие прервано непредвиденной ошибкой программы. Повторите его; если "
                          "ошибка повторится, перезапустите программу.");
}

QString noProfileYet(const QString& path, Where where)
{
    const QString remedy = where == Where::Window
                               ? QStringLiteral("заполните его и нажмите «Далее», затем повторите.")
                               : QStringLiteral("откройте его в окне программы, заполните профиль и "
                                                "нажмите «Далее», затем повторите.");
    // Both values go in through one arg() call, which substitutes them in a single pass: a path
    // that itself contains "%2" stays as it is.
    return QStringLiteral("В файле «%1» ещё нет профиля: %2").arg(QDir::toNativeSeparators(path), remedy);
}

} // namespace ErrorMessage
