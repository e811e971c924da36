/*
 * Shows the caseload entries of one folder in a table that can be sorted and filtered, and turns
 * the user's choice into signals for the owner. showFolder copies the entries and builds one model
 * row for each, storing the entry's index in the row's first cell. The view sees those rows
 * through a proxy that sorts and filters, so a row on screen must be mapped back through the proxy
 * to that index before m_entries is read; chosenEntry does this for the details line, for opening
 * and for the history. Cells carry separate values for display, sorting and filtering.
 */
#include "caseloadwindow.h"

#include "age.h"
#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// What a column sorts by: dates as dates, numbers as numbers.
constexpr int SortRole = Qt::UserRole + 1;
// The entry's place in the window's list.
constexpr int EntryRole = Qt::UserRole + 2;
// What the filter matches: the child's surname and name in small letters, «ё» read as «е».
constexpr int FilterRole = Qt::UserRole + 3;

// Applied both to the names in the table and to the typed filter, so the two compare equal: «
// Фёдоров   Пётр» becomes «федоров петр». Lowering comes first, so that «Ё» is already «ё» when
// the single replacement runs.
QString folded(const QString& text)
{
    QString key = text.simplified().toLower();
    key.replace(QChar(0x0451), QChar(0x0435));
    return key;
}

// Marks the row of a file that could not be read.
constexpr int UnreadableRole = Qt::UserRole + 4;

// The files that could not be read stay below the assessments whatever the column and order.
class CaseloadOrder : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // For a descending sort the proxy calls this with the operands swapped, so the answer for a
    // mixed pair must flip with the order. Ascending, the readable row counts as the smaller;
    // descending, the unreadable one does, and both ways it lands at the bottom. Two rows of the
    // same kind compare by SortRole as usual. The mark sits on column 0 only, whichever column is
    // being sorted.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const bool leftUnread = left.siblingAtColumn(0).data(UnreadableRole).toBool();
        const bool rightUnread = right.siblingAtColumn(0).data(UnreadableRole).toBool();
        if (leftUnread != rightUnread)
            return sortOrder() == Qt::AscendingOrder ? rightUnread : leftUnread;
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

// An invalid date gives an empty cell.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The caller gets an unowned item; the model takes ownership when the row is appended. Sort values
// within one column should keep one type, or the proxy cannot order them sensibly.
QStandardItem* cell(const QString& text, const QVariant& sortValue)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortValue, SortRole);
    return item;
}

// Surname first, then name; simplified() removes the stray space when either is empty.
QString childKey(const CaseloadEntry& entry)
{
    return QStringLiteral("%1 %2").arg(entry.childSurname, entry.childName).simplified();
}

} // namespace

// Qt::Window keeps this a separate top-level window even when it has a parent, which then still
// owns it.
CaseloadWindow::CaseloadWindow(Platform& platformLayer, QWidget* parent)
    : QWidget(parent, Qt::Window), m_platformLayer(platformLayer)
{
    setObjectName(QStringLiteral("frmCaseload"));
    setWindowTitle(QStringLiteral("Талвенор: Оценки в папке"));
    auto* layout = new QVBoxLayout(this);
    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblCaseloadFolder"));
    lblFolder->setTextFormat(Qt::PlainText);
    layout->addWidget(lblFolder);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("&Ребёнок:"), this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtCaseloadFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("фамилия или имя"));
    edtFilter->setClearButtonEnabled(true);
    // The buddy makes the label's mnemonic move the focus to the filter field.
    filterLabel->setBuddy(edtFilter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(edtFilter, 1);
    layout->addLayout(filterRow);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Ребёнок"), QStringLiteral("Дата рождения"),
                                        QStringLiteral("Дата оценки"), QStringLiteral("Возраст"),
                                        QStringLiteral("Баллы"), QStringLiteral("Вопросник"),
                                        QStringLiteral("Оценено"), QStringLiteral("Файл")});
    m_filter = new CaseloadOrder(this);
    m_filter->setSourceModel(m_model);
    m_filter->setSortRole(SortRole);
    // Matching looks at FilterRole of the child column, not at the text shown. It is a substring
    // match on "surname name", so «петров ан» finds «Петров Андрей», while the name typed before
    // the surname finds nothing.
    m_filter->setFilterKeyColumn(ChildColumn);
    m_filter->setFilterRole(FilterRole);
    // The fixed string is matched literally, so brackets or dots typed by the user have no special
    // meaning. Spaces alone fold to an empty filter, which shows every row.
    connect(edtFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter->setFilterFixedString(folded(text)); });

    tblCaseload = new QTableView(this);
    tblCaseload->setObjectName(QStringLiteral("tblCaseload"));
    tblCaseload->setModel(m_filter);
    tblCaseload->setSortingEnabled(true);
    tblCaseload->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblCaseload->setSelectionMode(QAbstractItemView::SingleSelection);
    tblCaseload->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through the cells.
    tblCaseload->setTabKeyNavigation(false);
    tblCaseload->verticalHeader()->hide();
    // One line a file: a long name is cut, the whole of it in the tooltip.
    tblCaseload->setWordWrap(false);
    tblCaseload->setTextElideMode(Qt::ElideMiddle);
    tblCaseload->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter take Enter before the table handles it.
    tblCaseload->installEventFilter(this);
    tblCaseload->verticalHeader()->setDefaultSectionSize(tblCaseload->fontMetrics().height() + 8);
    layout->addWidget(tblCaseload, 1);
    // The chosen file in full, and why a file could not be read.
    lblDetails = new QLabel(this);
    lblDetails->setObjectName(QStringLiteral("lblCaseloadDetails"));
    lblDetails->setTextFormat(Qt::PlainText);
    lblDetails->setWordWrap(true);
    lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblDetails);
    connect(tblCaseload, &QTableView::doubleClicked, this, [this] { openChosen(); });

    auto* buttons = new QHBoxLayout;
    auto* btnOpen = new QPushButton(QStringLiteral("&Открыть"), this);
    btnOpen->setObjectName(QStringLiteral("btnCaseloadOpen"));
    auto* btnHistory = new QPushButton(QStringLiteral("&История ребёнка…"), this);
    btnHistory->setObjectName(QStringLiteral("btnCaseloadHistory"));
    auto* btnFolder = new QPushButton(QStringLiteral("Другая &папка…"), this);
    btnFolder->setObjectName(QStringLiteral("btnCaseloadFolder"));
    auto* btnClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnCaseloadClose"));
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnHistory);
    buttons->addWidget(btnFolder);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnOpen, &QPushButton::clicked, this, [this] { openChosen(); });
    connect(btnHistory, &QPushButton::clicked, this, [this] { historyOfChosen(); });
    connect(btnFolder, &QPushButton::clicked, this, &CaseloadWindow::otherFolderRequested);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // As large as the table wants, but never beyond the screen the window opens on.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The fixed size stands in when no screen is known. With 800 by 600 available the window
    // becomes 720 by 480; on a large screen it stops at 900 by 480.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 900, 480);
    resize(std::min(900, area.width() * 9 / 10), std::min(480, area.height() * 8 / 10));
}

CaseloadWindow::~CaseloadWindow() = default;

// May be called again for another folder: the rows and the sort order start afresh, but a typed
// filter stays in force. The count in the heading covers all entries, including unreadable ones
// and those the filter hides.
void CaseloadWindow::showFolder(const QString& folder, const QList<CaseloadEntry>& entries)
{
    // m_entries and the rows must be replaced together, because each row holds an index into this
    // list.
    m_folder = folder;
    m_entries = entries;
    lblFolder->setText(QStringLiteral("Папка: %1 — файлов оценки: %2")
                           .arg(QDir::toNativeSeparators(folder))
                           .arg(entries.size()));
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < entries.size(); ++i) {
        const CaseloadEntry& entry = entries.at(i);
        QList<QStandardItem*> row;
        const QString fileName = QFileInfo(entry.file).fileName();
        if (!entry.readable()) {
            // Listed last, with its reason where the child would stand.
            row << cell(QStringLiteral("файл не прочитан"), QStringLiteral("\U0010FFFF"));
            // Blank cells for the six columns between child and file, so that every row has all
            // ColumnCount cells.
            for (int column = BirthColumn; column < FileColumn; ++column)
                row << cell(QString(), QVariant());
            row << cell(fileName, fileName);
            // Only the child cell carries the mark, which is where lessThan looks for it.
            row.at(ChildColumn)->setData(true, UnreadableRole);
            for (QStandardItem* item : std::as_const(row)) {
                item->setToolTip(entry.problem);
                item->setForeground(QColor(0xa0, 0x10, 0x10));
            }
        } else {
            // Without a profile no age is computed; the cell then stays empty and sorts as -1,
            // below an age of zero months.
            const std::optional<Age> age =
                entry.hasProfile ? ageAt(entry.birthDate, entry.assessmentDate) : std::nullopt;
            const QString child =
                entry.hasProfile ? childKey(entry) : QStringLiteral("(профиль не заполнен)");
            // The high code point puts children without a profile after ordinary names in
            // ascending order; unlike unreadable files, they come first in descending order.
            const QString key = entry.hasProfile ? folded(child) : QStringLiteral("\U0010FFFE");
            // The cells must follow the order of the Column enum. Sort values are not the shown
            // text: 4 years 7 months sorts as 4 * 12 + 7 = 55, and «30 из 40» as 0.75, ahead of
            // «20 из 40» at 0.5. With no asked skills the share is 0.0, which avoids a division by
            // zero.
            row << cell(child, key) << cell(dateText(entry.birthDate), entry.birthDate)
                << cell(dateText(entry.assessmentDate), entry.assessmentDate)
                << cell(age ? ageText(*age) : QString(), age ? age->years * 12 + age->months : -1)
                << cell(QString::number(entry.points), entry.points)
                << cell(entry.revision > 0 ? QString::number(entry.revision) : QString(), entry.revision)
                << cell(QStringLiteral("%1 из %2").arg(entry.ratedSkills).arg(entry.askedSkills),
                        entry.askedSkills > 0 ? double(entry.ratedSkills) / entry.askedSkills : 0.0)
                << cell(fileName, fileName.toLower());
            // Rows without a profile, like unreadable ones, get no filter text, so any non-empty
            // filter hides them.
            if (entry.hasProfile)
                row.at(ChildColumn)->setData(key, FilterRole);
            for (QStandardItem* item : std::as_const(row))
                item->setToolTip(QDir::toNativeSeparators(entry.file));
        }
        // The index refers to the unsorted list, so it stays right however the proxy reorders the
        // rows.
        row.at(ChildColumn)->setData(i, EntryRole);
        m_model->appendRow(row);
    }
    // The list's own order (by child, then date) until the assessor clicks a column.
    tblCaseload->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting by column -1 returns the proxy to the order of the source rows, which is the order
    // of entries.
    m_filter->sort(-1);
    tblCaseload->resizeColumnsToContents();
    // showFolder can run many times; UniqueConnection keeps a single connection, and it works only
    // with a member function, not with a lambda. It must precede selectRow below, which makes the
    // first row current and so fills the details line.
    connect(tblCaseload->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CaseloadWindow::showDetails, Qt::UniqueConnection);
    // The proxy's count is used, as the filter may hide every row.
    if (m_filter->rowCount() > 0)
        tblCaseload->selectRow(0);
    tblCaseload->setFocus(Qt::OtherFocusReason);
}

// Follows the table's current row. The result is a copy, so it stays usable after the list is
// replaced.
std::optional<CaseloadEntry> CaseloadWindow::chosenEntry() const
{
    const QModelIndex current = tblCaseload->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The current cell may be in any column, but the entry's index is stored only in the child
    // column; the view's index must also be mapped from the proxy to the model.
    const QModelIndex source = m_filter->mapToSource(current.siblingAtColumn(ChildColumn));
    const int at = m_model->itemFromIndex(source.siblingAtColumn(ChildColumn))->data(EntryRole).toInt();
    if (at < 0 || at >= m_entries.size())
        return std::nullopt;
    return m_entries.at(at);
}

// Runs whenever the current row changes, and clears the line when there is none, for instance when
// the filter leaves no rows.
void CaseloadWindow::showDetails()
{
    const std::optional<CaseloadEntry> entry = chosenEntry();
    if (!entry)
        lblDetails->clear();
    else if (!entry->readable())
        lblDetails->setText(entry->problem);
    else
        lblDetails->setText(QDir::toNativeSeparators(entry->file));
}

void CaseloadWindow::say(const QString& text)
{
    m_platformLayer.showMessage(this, text, QStringLiteral("Внимание"), Platform::Icon::Warning);
}

// Shared by the button, the double click and Enter. Only a readable entry leads to the signal;
// otherwise the user is told why nothing opens.
void CaseloadWindow::openChosen()
{
    const std::optional<CaseloadEntry> entry = chosenEntry();
    if (!entry) {
        say(QStringLiteral("Выберите в списке оценку, которую открыть."));
        return;
    }
    if (!entry->readable()) {
        say(QStringLiteral("Файл не открыт. ") + entry->problem);
        return;
    }
    emit openRequested(entry->file);
}

void CaseloadWindow::historyOfChosen()
{
    const std::optional<CaseloadEntry> entry = chosenEntry();
    // A child is identified by surname, name and birth date, so a row without a profile has
    // nothing to search by.
    if (!entry || !entry->readable() || !entry->hasProfile) {
        say(QStringLiteral("Выберите в списке оценку ребёнка, историю которого составить: у выбранной "
                           "строки не заполнен профиль ребёнка."));
        return;
    }
    // Searches the whole folder list, so assessments hidden by the current filter are included.
    emit historyRequested(
        assessmentsOfChild(m_entries, entry->childSurname, entry->childName, entry->birthDate));
}

bool CaseloadWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tblCaseload && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key, Enter the one on the keypad. Returning true stops the event, so
        // the table does not act on it too.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openChosen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
