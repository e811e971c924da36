#pragma once

#include "sessiontypes.h"
#include "skillview.h"

#include <QScrollArea>
#include <QVector>

class AssessmentController;
class Platform;
class QKeyEvent;
class QPlainTextEdit;

// The compact rating view's sizes, in pixels at 100 %: a skill row is one line of text high
// (more when its text wraps) with three segments that name the keys of the ratings.
namespace CompactGeometry {

constexpr int Margin = 8;
// The field's caption line, which stays at the top while its rows scroll under it.
constexpr int CaptionHeight = 20;
constexpr int HeadingHeight = 18;
constexpr int IconSize = 16;
// Skill text starts right of the category icon.
constexpr int TextLeft = IconSize + 6;
constexpr int RowPadding = 2;
constexpr int SegmentWidth = 24;
constexpr int SegmentHeight = 16;
constexpr int Gap = 8;
constexpr int CommentLines = 3;
constexpr int FieldGap = 10;

} // namespace CompactGeometry

// One skill of the compact view: its text (word-wrapped), three segments showing the keys 1, 2
// and 3 with the rating picked filled in the report's colour, and the name of the rating, or
// «не оценено» in grey. The whole row takes the focus; the arrows, Home and End change the
// rating, a click on a segment picks it.
class CompactSkillRow : public QWidget
{
    Q_OBJECT

public:
    CompactSkillRow(const ViewSkill& skill, QWidget* parent);

    int rowId() const { return m_rowId; }
    QString text() const { return m_text; }
    // 0..2; -1 when never rated (or the stored value is no rating).
    int rating() const { return m_rating; }
    // False for a skill the file has no rating row for: shown, never rated.
    bool canRate() const { return m_canRate; }
    // Shows a rating without telling anyone.
    void showRating(int index);
    // The assessor's pick: shown, and signalled when it changed.
    void pick(int index);
    // Where segment 0..2 lies in the row.
    QRect segmentRect(int index) const;
    // The row's height at a width: one line of text, more when it wraps.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

signals:
    void picked(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect textRect() const;
    QRect nameRect() const;
    int textWidth(int width) const;

    int m_rowId = 0;
    QString m_text;
    int m_rating = -1;
    bool m_canRate = false;
};

// A category heading of the compact view: its pictogram, small, and its name.
class CompactHeading : public QWidget
{
    Q_OBJECT

public:
    CompactHeading(int category, QWidget* parent);
    int category() const { return m_category; }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_category = 0;
    QString m_text;
};

// A field's caption line: its name as the report prints it, and which key gives which rating.
class CompactCaption : public QWidget
{
    Q_OBJECT

public:
    CompactCaption(int fieldNum, QWidget* parent);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The compact rating view of the question screen (scrCompact): for each field of the question its
// caption, its category headings and skill rows, and its comment box of a few lines, all in one
// column. Like the design's view it only shows and forwards: a rating picked goes to the
// controller, which stores it at once, and the text of a comment box is the field's draft there.
class CompactView : public QScrollArea, public SkillView
{
    Q_OBJECT

public:
    CompactView(AssessmentController& controller, Platform& platformLayer, QWidget* parent);
    ~CompactView() override;

    bool IsEmpty() const { return m_fields.isEmpty(); }
    // Builds the rows of every field from the top. In a file that takes no changes the comment
    // boxes only show their text.
    void BuildPanels(const QVector<ViewField>& fields, bool editable = true);
    // Frees every row; what was typed is held by the controller already.
    void ReleaseView();
    // Lays the rows out for the width the view has now.
    void FitScrollContent();
    // The focus on the first skill that can be rated; the view itself takes it when it shows none.
    void FocusFirstRating();
    // Every row that can be rated, top to bottom, in the order Tab reaches them.
    QVector<CompactSkillRow*> RowsInOrder() const;
    // A wheel turn at screenPos over the view: scrolls by the system's lines, at least one skill
    // row. Returns whether the turn was over the view and so handled here.
    bool scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos);

    int CurrentField() const override { return m_lastField; }
    bool FocusSkill(int rowId) override;
    void ShowSkillRating(int rowId, int index) override { ShowRating(rowId, index); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field
    {
        int num = 0;
        CompactCaption* caption = nullptr;
        // Headings and rows, top to bottom.
        QVector<QWidget*> items;
        QPlainTextEdit* memComment = nullptr;
        int top = 0;
        int bottom = 0;
    };

    void buildField(const ViewField& field, Field& built, bool editable);
    // 1, 2 and 3 pick a rating, Space and Enter on a skill never rated the first; the focus then
    // moves on to the next skill. Returns whether the key was such a key and so taken.
    bool RatingKey(CompactSkillRow* row, const QKeyEvent& key);
    void CommentChange(QPlainTextEdit* changed, int fieldNum);
    // After a refused rating: the row shows what the file holds.
    void ShowRating(int rowId, int index);
    // Each field's caption at the top of the view while any of its rows shows.
    void KeepCaptionsInView();

    AssessmentController& m_controller;
    Platform& m_platformLayer;
    QWidget* m_content = nullptr;
    QVector<Field> m_fields;
    QVector<CompactSkillRow*> m_rows;
    // The field whose row or comment box had the focus last since the view was built.
    int m_lastField = 0;
};
