#include "dialogfit.h"

#include <algorithm>

namespace DialogFit {

QRect within(const QRect& wanted, const QRect& available)
{
    if (!available.isValid())
        return wanted;
    const QSize size = wanted.size().boundedTo(available.size());
    // Once no larger than the area, a clamp of each corner puts it inside.
    const int x = std::clamp(wanted.x(), available.left(), available.right() - size.width() + 1);
    const int y = std::clamp(wanted.y(), available.top(), available.bottom() - size.height() + 1);
    return {QPoint(x, y), size};
}

QRect centredWithin(const QSize& size, const QRect& owner, const QRect& available)
{
    const QRect over = owner.isValid() ? owner : available;
    QRect wanted(QPoint(0, 0), size);
    wanted.moveCenter(over.center());
    return within(wanted, available);
}

} // namespace DialogFit
