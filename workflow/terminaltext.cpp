#include "terminaltext.h"

namespace {

bool needsEscape(char16_t c)
{
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
        return true;
    // Direction marks, embeddings, overrides and isolates reorder what follows them, and the
    // line and paragraph separators break the line on some terminals.
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString terminalText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!needsEscape(c)) {
            shown.append(ch);
            continue;
        }
        switch (c) {
        case u'\n':
            shown.append(QLatin1String("\\n"));
            break;
        case u'\r':
            shown.append(QLatin1String("\\r"));
            break;
        case u'\t':
            shown.append(QLatin1String("\\t"));
            break;
        default:
            shown.append(c <= 0xff ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                                   : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
        }
    }
    return shown;
}
