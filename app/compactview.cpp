#include "compactview.h"

#include "assessmentcontroller.h"
#include "platform.h"
#include "ratingguidance.h"
#include "ratingnames.h"
#include "ratingview.h"
#include "reportartwork.h"
#include "skillviews.h"
#include "textbox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

using namespace CompactGeometry;

namespace {

// The colour of a picked segment: the report's colours of the cells, and a light grey for
// «Не используется», whose cell stays white.
QColor ratingColour(int rating)
{
    switch (rating) {
    case 1:
        return emergingFill;
    case 2:
        return masteredFill;
    default:
        return {214, 214, 214};
    }
}

// Wide enough for the longest rating name and «не оценено».
int nameColumnWidth(const QFontMetrics& metrics)
{
    int width = metrics.horizontalAdvance(RatingView::UnratedText);
    for (const QString& name : RatingNames::all())
        width = std::max(width, metrics.horizontalAdvance(name));
    return width + 4;
}

int segmentsLeft(int rowWidth, const QFontMetrics& metrics)
{
    return rowWidth - nameColumnWidth(metrics) - Gap - 3 * SegmentWidth;
}

// What a screen reader reads of a skill row: its name is the skill, its value the rating shown
// or «не оценено», and no description (the guidance is not read out at every row).
class CompactRowAccessible : public QAccessibleWidget
{
public:
    explicit CompactRowAccessible(CompactSkillRow* row) : QAccessibleWidget(row, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* row = static_cast<const CompactSkillRow*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return row->accessibleName();
        case QAccessible::Value:
            return row->rating() < 0 ? RatingView::UnratedText : RatingNames::of(row->rating());
        case QAccessible::Description:
        case QAccessible::Help:
            return QString();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* compactRowInterface(const QString& /*className*/, QObject* object)
{
    if (auto* row = qobject_cast<CompactSkillRow*>(object))
        return new CompactRowAccessible(row);
    return nullptr;
}

} // namespace

// ---- a skill row ----------------------------------------------------------------------------

CompactSkillRow::CompactSkillRow(const ViewSkill& skill, QWidget* parent)
    : QWidget(parent), m_rowId(skill.rowId), m_text(skill.text), m_canRate(skill.rating.has_value())
{
    setObjectName(QStringLiteral("rowSkill%1").arg(skill.rowId));
    setAccessibleName(skill.text);
    if (!m_canRate) {
        // No rating row: shown, but nothing it showed could be stored.
        setEnabled(false);
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    setProperty("Tag", skill.rowId);
    setFocusPolicy(Qt::StrongFocus);
    // Two lines, shown over the ratings only (see event()); F1 shows the whole guidance.
    setToolTip(RatingGuidance::toolTip());
    if (!skill.unrated && *skill.rating >= 0 && *skill.rating <= 2)
        m_rating = *skill.rating;
}

void CompactSkillRow::showRating(int index)
{
    const int shown = index >= 0 && index <= 2 ? index : -1;
    if (shown == m_rating)
        return;
    m_rating = shown;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, m_rating < 0 ? RatingView::UnratedText
                                                               : RatingNames::of(m_rating));
        QAccessible::updateAccessibility(&changed);
    }
}

void CompactSkillRow::pick(int index)
{
    if (!m_canRate || index < 0 || index > 2 || index == m_rating)
        return;
    showRating(index);
    emit picked(index);
}

int CompactSkillRow::textWidth(int width) const
{
    return std::max(segmentsLeft(width, fontMetrics()) - Gap - TextLeft, 40);
}

int CompactSkillRow::heightForWidth(int width) const
{
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, textWidth(width), 100000),
                                                  Qt::AlignLeft | Qt::TextWordWrap, m_text);
    return std::max(text.height(), SegmentHeight) + 2 * RowPadding;
}

QRect CompactSkillRow::textRect() const
{
    return {TextLeft, RowPadding, textWidth(width()), height() - 2 * RowPadding};
}

QRect CompactSkillRow::segmentRect(int index) const
{
    const int left = segmentsLeft(width(), fontMetrics());
    return {left + index * SegmentWidth, (height() - SegmentHeight) / 2, SegmentWidth - 2, SegmentHeight};
}

QRect CompactSkillRow::nameRect() const
{
    const int width = nameColumnWidth(fontMetrics());
    return {this->width() - width, RowPadding, width, height() - 2 * RowPadding};
}

void CompactSkillRow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    if (hasFocus()) {
        QColor tint = colours.color(QPalette::Highlight);
        tint.setAlpha(45);
        painter.fillRect(rect(), tint);
        painter.fillRect(QRect(0, 0, 3, height()), colours.color(QPalette::Highlight));
    }
    const QColor ink = colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    painter.setPen(ink);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);

    painter.setRenderHint(QPainter::Antialiasing);
    const QFont plain = font();
    QFont bold = plain;
    bold.setBold(true);
    for (int i = 0; i < 3; ++i) {
        const QRectF box = QRectF(segmentRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool picked = m_rating == i;
        painter.setBrush(picked ? ratingColour(i) : colours.color(QPalette::Base));
        QPen edge(picked ? ratingColour(i).darker(150) : colours.color(QPalette::Mid));
        // A skill never rated: every segment open, drawn dashed.
        if (m_rating < 0 && m_canRate)
            edge.setStyle(Qt::DashLine);
        painter.setPen(edge);
        painter.drawRoundedRect(box, 3, 3);
        painter.setFont(picked ? bold : plain);
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, QString::number(i + 1));
    }
    painter.setFont(plain);
    if (m_rating >= 0) {
        painter.setPen(ink);
        painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, RatingNames::of(m_rating));
    } else if (m_canRate) {
        QFont italic = plain;
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, RatingView::UnratedText);
    }
}

bool CompactSkillRow::event(QEvent* event)
{
    // The guidance's two lines over the segments and the rating's name only: over the text a
    // tooltip would cover the rows below while the assessor reads.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRect ratings = segmentRect(0).united(nameRect());
        if (m_canRate && ratings.contains(help->pos()))
            QToolTip::showText(help->globalPos(), toolTip(), this, ratings);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CompactSkillRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        for (int i = 0; i < 3; ++i)
            if (segmentRect(i).contains(event->position().toPoint()))
                pick(i);
    }
    QWidget::mousePressEvent(event);
}

void CompactSkillRow::keyPressEvent(QKeyEvent* event)
{
    // As in the design's selector: the arrows step through the ratings, Home and End take the
    // first and the last.
    if (m_canRate && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            if (m_rating > 0)
                pick(m_rating - 1);
            return;
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (m_rating < 2)
                pick(m_rating + 1);
            return;
        case Qt::Key_Home:
            pick(0);
            return;
        case Qt::Key_End:
            pick(2);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- headings and captions ------------------------------------------------------------------

CompactHeading::CompactHeading(int category, QWidget* parent)
    : QWidget(parent), m_category(category), m_text(SkillViews::categoryName(category))
{
    setObjectName(QStringLiteral("catHeading%1").arg(category));
    setAccessibleName(m_text);
}

void CompactHeading::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_category >= 1 && m_category <= 9) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, (height() - IconSize) / 2, IconSize, IconSize),
                           QPixmap(QStringLiteral(":/SKILLCAT%1").arg(m_category - 1)));
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text(TextLeft, 0, width() - TextLeft, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(m_text, Qt::ElideRight, text.width()));
}

CompactCaption::CompactCaption(int fieldNum, QWidget* parent)
    : QWidget(parent), m_text(SkillViews::fieldName(fieldNum))
{
    setObjectName(QStringLiteral("capField%1").arg(fieldNum));
    setAccessibleName(m_text);
    setToolTip(m_text);
}

void CompactCaption::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window).darker(112));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(font());
    // Which key gives which rating, right-aligned, when the caption leaves room for it.
    const QStringList names = RatingNames::all();
    const QString legend = QStringLiteral("1 %1   2 %2   3 %3").arg(names.at(0), names.at(1), names.at(2));
    const int legendWidth = metrics.horizontalAdvance(legend);
    const int room = width() - 2 * Margin;
    const bool withLegend = boldMetrics.horizontalAdvance(m_text) + 3 * Gap + legendWidth <= room;
    painter.setFont(bold);
    painter.setPen(colours.color(QPalette::WindowText));
    const QRect name(Margin, 0, withLegend ? room - legendWidth - 3 * Gap : room, height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                     boldMetrics.elidedText(m_text, Qt::ElideRight, name.width()));
    if (withLegend) {
        painter.setFont(font());
        painter.setPen(colours.color(QPalette::PlaceholderText));
        painter.drawText(QRect(width() - Margin - legendWidth, 0, legendWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter, legend);
    }
}

// ---- the view -------------------------------------------------------------------------------

CompactView::CompactView(AssessmentController& controller, Platform& platformLayer, QWidget* parent)
    : QScrollArea(parent), m_controller(controller), m_platformLayer(platformLayer)
{
    setObjectName(QStringLiteral("scrCompact"));
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that rows never wrap anew as the bar comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // The usual three lines per wheel notch scroll one row.
    verticalScrollBar()->setSingleStep((SegmentHeight + 2 * RowPadding) / 3 + 1);
    // Taken before Qt's own interfaces; installing it again changes nothing.
    QAccessible::installFactory(compactRowInterface);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("cmpContent"));
    m_content->resize(viewport()->width(), 0);
    setWidget(m_content);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CompactView::KeepCaptionsInView);
    // A refused rating: the row shows again what the file holds.
    connect(&m_controller, &AssessmentController::ratingShown, this, &CompactView::ShowRating);
}

CompactView::~CompactView()
{
    // The rows go before the stores so that none outlives its connection.
    ReleaseView();
}

QVector<CompactSkillRow*> CompactView::RowsInOrder() const
{
    QVector<CompactSkillRow*> rows;
    rows.reserve(m_rows.size());
    for (CompactSkillRow* row : m_rows)
        if (row->canRate())
            rows.append(row);
    return rows;
}

void CompactView::FocusFirstRating()
{
    const QVector<CompactSkillRow*> rows = RowsInOrder();
    if (rows.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    SkillViews::focusInView(*this, rows.first(), CaptionHeight + HeadingHeight);
}

bool CompactView::RatingKey(CompactSkillRow* row, const QKeyEvent& key)
{
    const std::optional<int> index = SkillViews::ratingForKey(key, row->rating() < 0);
    if (!index)
        return false;
    row->pick(*index);
    const QVector<CompactSkillRow*> rows = RowsInOrder();
    const qsizetype at = rows.indexOf(row);
    // After the question's last skill the focus stays: a further digit corrects that rating.
    if (at >= 0 && at + 1 < rows.size())
        SkillViews::focusInView(*this, rows.at(at + 1), CaptionHeight + RowPadding);
    return true;
}

void CompactView::buildField(const ViewField& field, Field& built, bool editable)
{
    built.caption = new CompactCaption(field.num, m_content);
    for (const ViewBlock& block : field.blocks) {
        built.items.append(new CompactHeading(block.category, m_content));
        for (const ViewSkill& skill : block.skills) {
            auto* row = new CompactSkillRow(skill, m_content);
            row->installEventFilter(this);
            // Attached once the stored rating shows, so that showing it never writes one.
            if (row->canRate())
                connect(row, &CompactSkillRow::picked, this,
                        [this, row](int index) { m_controller.setRating(row->rowId(), index); });
            built.items.append(row);
            m_rows.append(row);
        }
    }

    auto* box = new QPlainTextEdit(m_content);
    built.memComment = box;
    box->setObjectName(QStringLiteral("memComment%1").arg(field.num));
    // Tab and Shift+Tab go on to the next control and back; Ctrl+Tab types a tab (see
    // eventFilter).
    box->setTabChangesFocus(true);
    box->installEventFilter(this);
    box->viewport()->installEventFilter(this);
    // Broken anywhere when it holds a run without spaces too long for a line (laid out by word,
    // such a run would freeze the window each time it is shown).
    box->setWordWrapMode(TextBox::wrapModeFor(field.comment));
    connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QTextOption::WrapMode mode = TextBox::wrapModeFor(box->toPlainText());
        if (box->wordWrapMode() != mode)
            box->setWordWrapMode(mode);
    });
    box->setPlainText(field.comment);
    box->setReadOnly(!editable);
    box->setAccessibleName(SkillViews::fieldName(field.num));
    box->setPlaceholderText(SkillViews::commentPlaceholder(field.num));
    // Attached only now, so that showing the stored comment is no typing.
    connect(box, &QPlainTextEdit::textChanged, this,
            [this, box, num = field.num] { CommentChange(box, num); });
}

void CompactView::BuildPanels(const QVector<ViewField>& fields, bool editable)
{
    ReleaseView();
    // Built hidden and shown at once: each control shows with the content, laid out.
    m_content->hide();
    m_fields.reserve(fields.size());
    for (const ViewField& field : fields) {
        // Registered before its controls exist, so a failed build is still torn down.
        m_fields.append(Field{});
        m_fields.last().num = field.num;
        buildField(field, m_fields.last(), editable);
    }
    FitScrollContent();
    m_content->show();
    // Tab goes through the rows and comment boxes right after the view, top to bottom, and then
    // on to the buttons that follow it.
    QWidget* previous = this;
    for (const Field& built : std::as_const(m_fields)) {
        for (QWidget* item : built.items) {
            auto* row = qobject_cast<CompactSkillRow*>(item);
            if (row && row->canRate()) {
                setTabOrder(previous, row);
                previous = row;
            }
        }
        setTabOrder(previous, built.memComment);
        previous = built.memComment;
    }
}

bool CompactView::FocusSkill(int rowId)
{
    for (CompactSkillRow* row : RowsInOrder())
        if (row->rowId() == rowId) {
            SkillViews::focusInView(*this, row, CaptionHeight + RowPadding);
            return true;
        }
    return false;
}

void CompactView::ReleaseView()
{
    m_lastField = 0;
    m_rows.clear();
    m_fields.clear();
    // Hidden while its controls go: one repaint of the view, not one per control.
    const bool shown = m_content->isVisibleTo(this);
    m_content->hide();
    const QList<QWidget*> children = m_content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    m_content->resize(viewport()->width(), 0);
    m_content->setVisible(shown);
}

void CompactView::FitScrollContent()
{
    const int width = viewport()->width();
    const int rowWidth = width - 2 * Margin;
    int commentHeight = 0;
    int y = 0;
    for (Field& field : m_fields) {
        field.top = y;
        field.caption->setGeometry(0, y, width, CaptionHeight);
        y += CaptionHeight + RowPadding;
        for (QWidget* item : std::as_const(field.items)) {
            const int height =
                qobject_cast<CompactHeading*>(item) ? HeadingHeight : item->heightForWidth(rowWidth);
            item->setGeometry(Margin, y, rowWidth, height);
            y += height;
        }
        y += RowPadding;
        QPlainTextEdit* box = field.memComment;
        if (commentHeight == 0)
            commentHeight = CommentLines * box->fontMetrics().lineSpacing() + 2 * box->frameWidth() +
                            2 * qCeil(box->document()->documentMargin()) + 2;
        box->setGeometry(Margin + TextLeft, y, rowWidth - TextLeft, commentHeight);
        y += commentHeight;
        field.bottom = y;
        y += FieldGap;
    }
    m_content->resize(width, m_fields.isEmpty() ? 0 : y - FieldGap + Margin);
    KeepCaptionsInView();
}

void CompactView::KeepCaptionsInView()
{
    const int shown = verticalScrollBar()->value();
    for (const Field& field : std::as_const(m_fields)) {
        // Pushed up by the next field's caption as the field's end scrolls past.
        const int top = std::clamp(shown, field.top, std::max(field.top, field.bottom - CaptionHeight));
        if (field.caption->y() != top)
            field.caption->move(0, top);
        field.caption->raise();
    }
}

void CompactView::CommentChange(QPlainTextEdit* changed, int fieldNum)
{
    // A question may list a field twice: both boxes show the same text.
    const QString text = changed->toPlainText();
    for (const Field& other : std::as_const(m_fields)) {
        if (other.memComment == changed || other.num != fieldNum || other.memComment->toPlainText() == text)
            continue;
        const QSignalBlocker quiet(other.memComment);
        other.memComment->setPlainText(text);
    }
    m_controller.editComment(fieldNum, text);
}

void CompactView::ShowRating(int rowId, int index)
{
    for (CompactSkillRow* row : std::as_const(m_rows))
        if (row->rowId() == rowId)
            row->showRating(index);
}

bool CompactView::scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos)
{
    // A notch never scrolls less than one skill row: a notch that moves a third of a row leaves
    // the assessor where they were.
    return SkillViews::scrollByWheel(*this, m_platformLayer.wheelScrollLines(), wheelDelta, screenPos,
                                     SegmentHeight + 2 * RowPadding);
}

bool CompactView::event(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (scrBoxMouseWheel(wheel->angleDelta().y(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
    }
    return QScrollArea::event(event);
}

bool CompactView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // Rows wrap anew for the new width.
        if (watched == viewport() && !m_fields.isEmpty())
            FitScrollContent();
        break;
    case QEvent::FocusIn:
        // Whatever takes the focus shows below its field's caption.
        if (auto* control = qobject_cast<QWidget*>(watched); control && m_content->isAncestorOf(control)) {
            SkillViews::scrollIntoSight(*this, control, CaptionHeight + RowPadding);
            // The field the assessor works in, for the commands over a field.
            for (const Field& field : std::as_const(m_fields))
                if (field.items.contains(control) || field.memComment == control ||
                    field.memComment->isAncestorOf(control))
                    m_lastField = field.num;
        }
        break;
    case QEvent::FocusOut:
        // A comment box left: its draft is stored soon.
        if (qobject_cast<QPlainTextEdit*>(watched))
            m_controller.commentBoxLeft();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* box = qobject_cast<QPlainTextEdit*>(watched);
        if (box && !box->isReadOnly() && key->key() == Qt::Key_Tab &&
            key->modifiers() == Qt::ControlModifier) {
            box->insertPlainText(QStringLiteral("\t"));
            return true;
        }
        auto* row = qobject_cast<CompactSkillRow*>(watched);
        if (row && row->canRate() && RatingKey(row, *key))
            return true;
        break;
    }
    case QEvent::Wheel: {
        // Wheel turns over the view scroll it, also over a comment box.
        auto* wheel = static_cast<QWheelEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == viewport() || isAncestorOf(widget)) &&
            scrBoxMouseWheel(wheel->angleDelta().y(), wheel->globalPosition().toPoint())) {
            wheel->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}
