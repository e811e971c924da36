#include "ratingview.h"

#include "assessmentcontroller.h"
#include "platform.h"
#include "ratingguidance.h"
#include "ratingnames.h"
#include "skillviews.h"
#include "textbox.h"
#include "viewgeometry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {

const QStringList RatingItems = RatingNames::all();

// The names both views show.
using SkillViews::categoryName;
using SkillViews::commentPlaceholder;
using SkillViews::fieldName;

// Marks a selector of this view for the accessibility factory below.
constexpr const char* RatingSelectorMark = "ratingSelector";
// Marks a selector that shows a carried rating not looked at yet.
constexpr const char* CarriedMark = "carriedRating";

// What a screen reader reads of a rating selector: its name is always the skill it rates (a
// plain combo box would be named by its current item where names come from the text), its
// value the rating shown or «не оценено», and no description (a plain widget would read its
// tooltip out each time). Space, Enter and the digits rate; the list opens as an action.
class RatingSelectorAccessible : public QAccessibleWidget
{
public:
    explicit RatingSelectorAccessible(QComboBox* selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* selector = static_cast<const QComboBox*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return selector->accessibleName();
        case QAccessible::Value:
            return selector->currentIndex() < 0 ? RatingView::UnratedText : selector->currentText();
        case QAccessible::Description:
            return selector->accessibleDescription();
        case QAccessible::Help:
            return QString();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.hasPopup = true;
        return shown;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction())
            static_cast<QComboBox*>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* ratingSelectorInterface(const QString& /*className*/, QObject* object)
{
    auto* selector = qobject_cast<QComboBox*>(object);
    if (selector && selector->property(RatingSelectorMark).toBool())
        return new RatingSelectorAccessible(selector);
    return nullptr;
}

bool hasBox(const TFieldHolder& holder)
{
    return holder.Panel && holder.memComment;
}

} // namespace

RatingView::RatingView(AssessmentController& controller, Platform& platformLayer, QWidget* parent)
    : QScrollArea(parent), m_controller(controller), m_platformLayer(platformLayer)
{
    setObjectName(QStringLiteral("scrBox"));
    setGeometry(8, 123, 753, 309);
    setWidgetResizable(false);
    // Sideways only when the window was made narrower than the view was built for.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // A line is a third of a skill row: the usual three lines per wheel notch scroll one row.
    verticalScrollBar()->setSingleStep(ViewGeometry::RowPitch / 3);
    // Taken before Qt's own interfaces; installing it again changes nothing.
    QAccessible::installFactory(ratingSelectorInterface);
    scrContent = new QWidget;
    scrContent->setObjectName(QStringLiteral("scrContent"));
    scrContent->resize(viewport()->width(), 0);
    setWidget(scrContent);
    viewport()->installEventFilter(this);
    // A refused rating: the selector shows again what the file holds, so the screen never
    // claims a rating the file lacks.
    connect(&m_controller, &AssessmentController::ratingShown, this, &RatingView::ShowRating);
    // A carried rating set or confirmed loses its mark at once.
    connect(&m_controller, &AssessmentController::carriedChanged, this, &RatingView::ShowCarried);
}

RatingView::~RatingView()
{
    // Panels go before the stores so that no selector outlives its connection.
    for (TFieldHolder& holder : FieldHolders)
        delete holder.Panel.data();
    FieldHolders.clear();
}

QVector<QComboBox*> RatingView::SelectorsInOrder() const
{
    QVector<QComboBox*> selectors;
    for (const TFieldHolder& holder : FieldHolders)
        for (const TSkill& block : holder.Skills)
            for (QComboBox* selector : block.cbxSkills)
                if (selector)
                    selectors.append(selector);
    return selectors;
}

void RatingView::FocusFirstRating()
{
    const QVector<QComboBox*> selectors = SelectorsInOrder();
    if (selectors.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    ensureWidgetVisible(selectors.first());
    selectors.first()->setFocus(Qt::OtherFocusReason);
}

bool RatingView::RatingKey(QComboBox* selector, const QKeyEvent& key)
{
    // Ctrl+Enter keeps every carried rating of the selector's field.
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
        (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        for (const TFieldHolder& holder : std::as_const(FieldHolders))
            for (const TSkill& block : holder.Skills)
                if (block.cbxSkills.contains(selector)) {
                    m_controller.confirmCarriedOfField(holder.Num);
                    return true;
                }
        return false;
    }
    // The same keys as in the compact view; a skill never rated shows no item.
    const int rowId = selector->property("Tag").toInt();
    std::optional<int> index = SkillViews::ratingForKey(key, selector->currentIndex() < 0);
    const bool confirmKey =
        (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
    if (!index && confirmKey && rowId > 0 && m_controller.isCarried(rowId))
        // A carried rating kept as it is.
        index = selector->currentIndex();
    if (!index)
        return false;
    // Through the selector, so that the rating is stored as any change of it is (and shown
    // again as the file holds it when that is refused). The same rating again changes nothing
    // in the file but says that the carried rating was looked at.
    const bool same = selector->currentIndex() == *index;
    selector->setCurrentIndex(*index);
    if (same && rowId > 0)
        m_controller.confirmCarried(rowId);
    const QVector<QComboBox*> selectors = SelectorsInOrder();
    const qsizetype at = selectors.indexOf(selector);
    // After the question's last skill the focus stays: a further digit corrects that rating.
    if (at >= 0 && at + 1 < selectors.size()) {
        QComboBox* next = selectors.at(at + 1);
        ensureWidgetVisible(next);
        next->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

int RatingView::SelectedRating(const QComboBox* selector)
{
    return selector->currentIndex();
}

void RatingView::FitScrollContent(bool wholeView)
{
    int bottom = 0;
    int right = 0;
    for (const TFieldHolder& holder : FieldHolders) {
        if (!holder.Panel)
            continue;
        bottom = std::max(bottom, holder.Panel->geometry().bottom() + 1 + ViewGeometry::Margin);
        // Without a margin on the right: the panels' width leaves room for the scroll bar.
        right = std::max(right, holder.Panel->geometry().right() + 1);
    }
    const int width = std::max(right, viewport()->width());
    scrContent->resize(width, wholeView ? bottom : scrContent->height());
}

QComboBox* RatingView::makeSelector(QWidget* panel, const ViewSkill& skill, QRect geometry)
{
    // Not editable: a key chooses an item by its first letter, as a list does, and text that is
    // no item can never be typed, so it can never change a stored rating. The digits 1, 2 and 3
    // pick the items by their place and go on to the next skill (see RatingKey).
    auto* selector = new QComboBox(panel);
    // Before anything asks for its accessibility interface, which is made once.
    selector->setProperty(RatingSelectorMark, true);
    selector->setObjectName(QStringLiteral("cbxSkill%1").arg(skill.rowId));
    selector->setEditable(false);
    selector->setGeometry(geometry);
    selector->addItems(RatingItems);
    // Two lines, so that it covers no row below; F1 shows the whole guidance.
    selector->setToolTip(RatingGuidance::toolTip());
    selector->setCurrentIndex(0);
    // A screen reader names the selector by what it rates and reads the rating as its value
    // (the skill's label is also its buddy, for readers that go by labels).
    selector->setAccessibleName(skill.text);
    selector->installEventFilter(this);
    if (!skill.rating)
        return selector; // no rating row: shown, but changing it stores nothing
    selector->setProperty("Tag", skill.rowId);
    if (skill.unrated) {
        // A rating never set shows no item, in grey, until the assessor picks one; it is read
        // as 0 everywhere else.
        selector->setPlaceholderText(UnratedText);
        selector->setCurrentIndex(-1);
    } else {
        selector->setCurrentIndex(*skill.rating >= 0 && *skill.rating <= 2 ? *skill.rating : -1);
    }
    // Attached only now, so that showing the stored rating never writes one.
    connect(selector, &QComboBox::currentIndexChanged, this, [this, selector] { ComboBoxChange(selector); });
    // The carried rating picked again from the list is kept: looked at, and so no longer marked.
    connect(selector, &QComboBox::activated, this, [this, selector](int index) {
        const int rowId = selector->property("Tag").toInt();
        if (index == selector->currentIndex() && m_controller.isCarried(rowId))
            m_controller.confirmCarried(rowId);
    });
    return selector;
}

void RatingView::buildPanel(const ViewField& field, int top, int height, TFieldHolder& holder, bool editable)
{
    const int width = ViewGeometry::panelWidth(this->width());
    auto* panel = new QFrame(scrContent);
    panel->setObjectName(QStringLiteral("pnlField%1").arg(field.num));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    panel->setGeometry(ViewGeometry::Margin, top, width, ViewGeometry::rowTop(0));
    panel->show();
    holder.Panel = panel;

    // The caption line: which report field the panel rates. A caption longer than the panel is
    // cut with an ellipsis; the whole of it stays in the tooltip.
    auto* caption = new QLabel(panel);
    caption->setObjectName(QStringLiteral("lblField%1").arg(field.num));
    caption->setTextFormat(Qt::PlainText);
    caption->setGeometry(ViewGeometry::Margin, ViewGeometry::CaptionTop, ViewGeometry::captionWidth(width),
                         ViewGeometry::CaptionHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont captionFont = caption->font();
    captionFont.setBold(true);
    caption->setFont(captionFont);
    const QString name = fieldName(field.num);
    caption->setText(caption->fontMetrics().elidedText(name, Qt::ElideRight, caption->width()));
    caption->setToolTip(name);

    int row = 0;
    for (const ViewBlock& viewBlock : field.blocks) {
        TSkill block;
        block.intCat = viewBlock.category;
        const int headingTop = ViewGeometry::rowTop(row++);
        block.imgCat = new QLabel(panel);
        block.imgCat->setObjectName(QStringLiteral("imgCat%1").arg(block.intCat));
        block.imgCat->setGeometry(ViewGeometry::Margin, headingTop, ViewGeometry::IconSize,
                                  ViewGeometry::IconSize);
        if (block.intCat >= 1 && block.intCat <= 9)
            block.imgCat->setPixmap(QPixmap(QStringLiteral(":/SKILLCAT%1").arg(block.intCat - 1)));
        block.lblCat = new QLabel(categoryName(block.intCat), panel);
        block.lblCat->setObjectName(QStringLiteral("lblCat%1").arg(block.intCat));
        block.lblCat->setGeometry(ViewGeometry::categoryNameLeft(), headingTop,
                                  ViewGeometry::categoryNameWidth(width), ViewGeometry::RowHeight);
        block.lblCat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (const ViewSkill& skill : viewBlock.skills) {
            const int rowTop = ViewGeometry::rowTop(row++);
            block.RowIDs.append(skill.rowId);
            block.txtSkills.append(skill.text);
            auto* label = new QLabel(skill.text, panel);
            label->setObjectName(QStringLiteral("lblSkill%1").arg(skill.rowId));
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(ViewGeometry::Margin, rowTop, ViewGeometry::skillLabelWidth(width),
                               ViewGeometry::RowHeight);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            block.lblSkills.append(label);
            block.cbxSkills.append(
                makeSelector(panel, skill,
                             {ViewGeometry::selectorLeft(width), rowTop, ViewGeometry::selectorWidth(width),
                              ViewGeometry::RowHeight}));
            // Some screen readers take a selector's name from the label that labels it.
            label->setBuddy(block.cbxSkills.last());
            if (skill.carried)
                markCarried(panel, block.cbxSkills.last(), label->geometry());
        }
        holder.Skills.append(block);
    }

    addConfirmButton(field, panel, caption);

    const ViewGeometry::PanelLayout layout = ViewGeometry::layoutRows(field.rows());
    holder.memComment = new QPlainTextEdit(panel);
    holder.memComment->setObjectName(QStringLiteral("memComment%1").arg(field.num));
    holder.memComment->setGeometry(ViewGeometry::Margin, layout.commentTop, ViewGeometry::commentWidth(width),
                                   ViewGeometry::CommentHeight);
    holder.memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab and Shift+Tab go on to the next control and back, as everywhere else in the view: a
    // comment holds no tab typed by accident. Ctrl+Tab types one (see eventFilter).
    holder.memComment->setTabChangesFocus(true);
    holder.memComment->installEventFilter(this);
    // Broken anywhere when it holds a run without spaces too long for a line: laid out by word,
    // such a run would freeze the window (seconds for a megabyte) each time it is shown.
    holder.memComment->setWordWrapMode(TextBox::wrapModeFor(field.comment));
    QObject::connect(holder.memComment, &QPlainTextEdit::textChanged, holder.memComment,
                     [box = holder.memComment] {
                         const QTextOption::WrapMode mode = TextBox::wrapModeFor(box->toPlainText());
                         if (box->wordWrapMode() != mode)
                             box->setWordWrapMode(mode);
                     });
    holder.memComment->setPlainText(field.comment);
    holder.memComment->setReadOnly(!editable);
    holder.memComment->setAccessibleName(name);
    holder.memComment->setPlaceholderText(commentPlaceholder(field.num));
    // Attached only now, so that showing the stored comment is no typing.
    QObject::connect(holder.memComment, &QPlainTextEdit::textChanged, this, [this, box = holder.memComment] {
        for (const TFieldHolder& changed : std::as_const(FieldHolders))
            if (changed.memComment == box) {
                CommentChange(changed);
                return;
            }
    });
    panel->resize(width, height);
    // Only the panel's own controls: shown recursively, the selectors' drop-down lists
    // (windows of their own) would open as popups and swallow the next click and wheel turn.
    for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

void RatingView::BuildPanels(const QVector<ViewField>& fields, bool editable)
{
    ReleaseView();
    QVector<int> heights;
    heights.reserve(fields.size());
    for (const ViewField& field : fields)
        heights.append(ViewGeometry::layoutRows(field.rows()).height);
    const QVector<int> tops = ViewGeometry::panelTops(heights);

    FieldHolders.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        // Registered before its controls exist, so a failed build is still torn down.
        TFieldHolder holder;
        holder.Num = fields.at(i).num;
        FieldHolders.append(holder);
        try {
            buildPanel(fields.at(i), tops.at(i), heights.at(i), FieldHolders.last(), editable);
        } catch (...) {
            FitScrollContent();
            throw;
        }
    }
    FitScrollContent();
    // Tab goes through the selectors and comment boxes right after the scroll box, top to
    // bottom, and then on to the buttons that follow it; made now, the controls would
    // otherwise come last of the window.
    QWidget* previous = this;
    for (const TFieldHolder& holder : std::as_const(FieldHolders)) {
        for (const TSkill& block : holder.Skills) {
            for (QComboBox* selector : block.cbxSkills) {
                setTabOrder(previous, selector);
                previous = selector;
            }
        }
        setTabOrder(previous, holder.memComment);
        previous = holder.memComment;
    }
}

int RatingView::CurrentField() const
{
    return m_lastField;
}

bool RatingView::FocusSkill(int rowId)
{
    for (QComboBox* selector : SelectorsInOrder())
        if (selector->objectName() == QStringLiteral("cbxSkill%1").arg(rowId)) {
            ensureWidgetVisible(selector);
            selector->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return false;
}

void RatingView::ReleaseView()
{
    m_lastField = 0;
    for (TFieldHolder& holder : FieldHolders)
        delete holder.Panel.data();
    FieldHolders.clear();
    scrContent->resize(viewport()->width(), 0);
}

void RatingView::CommentChange(const TFieldHolder& changed)
{
    const QString text = changed.memComment->toPlainText();
    for (TFieldHolder& other : FieldHolders) {
        if (&other == &changed || other.Num != changed.Num || !hasBox(other) ||
            other.memComment->toPlainText() == text)
            continue;
        const QSignalBlocker quiet(other.memComment);
        other.memComment->setPlainText(text);
    }
    m_controller.editComment(changed.Num, text);
}

void RatingView::ShowRating(int rowId, int index)
{
    for (const TFieldHolder& holder : std::as_const(FieldHolders))
        for (const TSkill& block : holder.Skills)
            for (QComboBox* selector : block.cbxSkills)
                if (selector->property("Tag").toInt() == rowId) {
                    const QSignalBlocker quiet(selector);
                    selector->setCurrentIndex(index);
                }
}

void RatingView::markCarried(QWidget* panel, QComboBox* selector, const QRect& skillRow)
{
    const int rowId = selector->property("Tag").toInt();
    auto* mark = new QLabel(CarriedText, panel);
    mark->setObjectName(QStringLiteral("lblCarried%1").arg(rowId));
    mark->setTextFormat(Qt::PlainText);
    QFont font = mark->font();
    font.setItalic(true);
    mark->setFont(font);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8a, 0x4b, 0x00));
    mark->setPalette(palette);
    // Right under the skill's text, which takes the row's first line.
    const int height = mark->fontMetrics().height() + 2;
    mark->setGeometry(skillRow.left(), skillRow.top() + QFontMetrics(panel->font()).height() + 2,
                      skillRow.width(), height);
    mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString howTo = QStringLiteral("Оценка перенесена из прошлой оценки ребёнка и ещё не проверена. "
                                         "Клавиши 1, 2, 3 ставят оценку, Пробел оставляет прежнюю.");
    mark->setToolTip(howTo);
    selector->setFont(font);
    selector->setAccessibleDescription(CarriedText);
    selector->setProperty(CarriedMark, true);
}

void RatingView::addConfirmButton(const ViewField& field, QWidget* panel, QLabel* caption)
{
    int carried = 0;
    for (const ViewBlock& block : field.blocks)
        for (const ViewSkill& skill : block.skills)
            carried += skill.carried ? 1 : 0;
    if (carried == 0)
        return;
    auto* confirm = new QPushButton(QStringLiteral("Оставить прежние оценки поля"), panel);
    confirm->setObjectName(QStringLiteral("btnConfirmCarried%1").arg(field.num));
    confirm->setToolTip(QStringLiteral("Все прежние оценки этого поля проверены и остаются как есть "
                                       "(Ctrl+Enter на любом навыке поля)."));
    confirm->setFocusPolicy(Qt::NoFocus);
    const int width = confirm->sizeHint().width();
    const QRect line = caption->geometry();
    confirm->setGeometry(line.right() + 1 - width, line.top(), width, line.height());
    // The caption gives the button its room.
    caption->setGeometry(line.left(), line.top(), std::max(0, line.width() - width - ViewGeometry::Margin),
                         line.height());
    caption->setText(caption->fontMetrics().elidedText(caption->toolTip(), Qt::ElideRight, caption->width()));
    connect(confirm, &QPushButton::clicked, this,
            [this, num = field.num] { m_controller.confirmCarriedOfField(num); });
}

void RatingView::ShowCarried()
{
    for (const TFieldHolder& holder : std::as_const(FieldHolders)) {
        if (!holder.Panel)
            continue;
        bool fieldCarried = false;
        for (const TSkill& block : holder.Skills)
            for (QComboBox* selector : block.cbxSkills) {
                if (!selector->property(CarriedMark).toBool())
                    continue;
                const int rowId = selector->property("Tag").toInt();
                if (m_controller.isCarried(rowId)) {
                    fieldCarried = true;
                    continue;
                }
                selector->setProperty(CarriedMark, false);
                selector->setFont(QFont());
                selector->setAccessibleDescription(QString());
                delete holder.Panel->findChild<QLabel*>(QStringLiteral("lblCarried%1").arg(rowId));
            }
        if (fieldCarried)
            continue;
        auto* confirm =
            holder.Panel->findChild<QPushButton*>(QStringLiteral("btnConfirmCarried%1").arg(holder.Num));
        if (!confirm)
            continue;
        auto* caption = holder.Panel->findChild<QLabel*>(QStringLiteral("lblField%1").arg(holder.Num));
        if (caption) {
            const QRect line = caption->geometry();
            caption->setGeometry(line.left(), line.top(), confirm->geometry().right() + 1 - line.left(),
                                 line.height());
            caption->setText(
                caption->fontMetrics().elidedText(caption->toolTip(), Qt::ElideRight, caption->width()));
        }
        // Deleted later: the button may be the one whose click got here.
        confirm->hide();
        confirm->deleteLater();
        confirm->setObjectName(QString());
    }
}

void RatingView::ComboBoxChange(QComboBox* sender)
{
    m_controller.setRating(sender->property("Tag").toInt(), SelectedRating(sender));
}

bool RatingView::scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos)
{
    // A notch never scrolls less than one skill row: a notch that moves a third of a row leaves
    // the assessor where they were.
    return SkillViews::scrollByWheel(*this, m_platformLayer.wheelScrollLines(), wheelDelta, screenPos,
                                     ViewGeometry::RowPitch);
}

bool RatingView::event(QEvent* event)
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

bool RatingView::eventFilter(QObject* watched, QEvent* event)
{
    // The view keeps its panels until it is built again; the content only widens to fill the
    // scroll box.
    if (event->type() == QEvent::Resize && watched == viewport())
        FitScrollContent(false);
    // The field the assessor works in: the one whose selector or comment box got the focus last.
    if (event->type() == QEvent::FocusIn)
        if (auto* control = qobject_cast<QWidget*>(watched); control && isAncestorOf(control))
            for (const TFieldHolder& holder : std::as_const(FieldHolders))
                if (holder.Panel && holder.Panel->isAncestorOf(control))
                    m_lastField = holder.Num;
    // A comment box left: its draft is stored soon.
    if (event->type() == QEvent::FocusOut && qobject_cast<QPlainTextEdit*>(watched))
        m_controller.commentBoxLeft();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* box = qobject_cast<QPlainTextEdit*>(watched);
        if (box && !box->isReadOnly() && key->key() == Qt::Key_Tab &&
            key->modifiers() == Qt::ControlModifier) {
            box->insertPlainText(QStringLiteral("\t"));
            return true;
        }
        auto* selector = qobject_cast<QComboBox*>(watched);
        if (selector && isAncestorOf(selector) && RatingKey(selector, *key))
            return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Wheel turns over the view scroll it, also over a selector or comment box: a
        // turn of the wheel must never change a rating by accident.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget))) {
            if (scrBoxMouseWheel(wheel->angleDelta().y(), wheel->globalPosition().toPoint())) {
                wheel->accept();
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
