#include "errormessage.h"

#include "reportimage.h"
#include "storeerror.h"

#include <new>

namespace ErrorMessage {

QString of(const std::exception& error)
{
    if (const auto* store = dynamic_cast<const StoreError*>(&error))
        return store->message();
    if (const auto* report = dynamic_cast<const ReportImageError*>(&error))
        return report->message();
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

} // namespace ErrorMessage
