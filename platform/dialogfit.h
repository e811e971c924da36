#pragma once

#include <QRect>
#include <QSize>

// Where a dialog goes so that it lies wholly on its screen's available area: every rectangle is
// a window's outer one, its frame included.
namespace DialogFit {

// wanted, made no larger than available and moved the least distance that puts it inside.
QRect within(const QRect& wanted, const QRect& available);

// A window of size centred over the rectangle of its owner window, then within available. An
// empty owner rectangle centres it on available.
QRect centredWithin(const QSize& size, const QRect& owner, const QRect& available);

} // namespace DialogFit
