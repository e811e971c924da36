/*
 * Builds the window title from the bare file name, kept to one line, and the program caption.
 */
#include "windowtitle.h"

#include "talvenorversion.h"

#include <QDir>
#include <QFileInfo>

namespace WindowTitle {

QString caption()
{
    return QStringLiteral("Talvenor v" TALVENOR_VERSION);
}

QString of(const QString& filePath, bool readOnly)
{
    if (filePath.isEmpty())
        return caption();
    QString name = QFileInfo(QDir::fromNativeSeparators(filePath)).fileName();
    for (QChar& c : name) {
        const QChar::Category category = c.category();
        // Format characters include right-to-left overrides, which could visually reorder the
        // title.
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = QChar::ReplacementCharacter;
    }
    if (readOnly)
        name += QStringLiteral(" (только чтение)");
    // The two-argument arg() substitutes both places in one pass, so a "%2" inside a file name
    // stays as it is.
    return QStringLiteral("%1 — %2").arg(name, caption());
}

} // namespace WindowTitle
