/*
 * Lets the user put together the list of assessment files for a history. The dialog edits its own
 * copy of the entries, m_entries, and the list widget is only a picture of it: addFile() and
 * removeSelected() change the entries, then showEntries() sorts them and rebuilds the rows and
 * button states. After the dialog is accepted, files() gives the caller the paths; the history
 * itself is not made here.
 */
#include "historyfilesdialog.h"

#include "age.h"
#include "fileidentity.h"
#include "platform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

// The texts go into one arg() call, which fills the places in a single pass, so a "%1" inside a
// surname or a file name is left as it is.
QString entryText(const CaseloadEntry& entry)
{
    const QString date = entry.assessmentDate.isValid()
                             ? entry.assessmentDate.toString(QStringLiteral("dd.MM.yyyy"))
                             : QStringLiteral("дата не указана");
    return QStringLiteral("%1 — %2 %3, %4 — %5")
        .arg(date, entry.childSurname, entry.childName, ageTextAt(entry.birthDate, entry.assessmentDate),
             QFileInfo(entry.file).fileName());
}

} // namespace

// The entries are copied, but the reader and the platform are kept by reference and must outlive
// the dialog.
HistoryFilesDialog::HistoryFilesDialog(const QList<CaseloadEntry>& entries, const CaseloadReader& reader,
                                       Platform& platformLayer, QWidget* parent)
    : QDialog(parent), m_entries(entries), m_reader(reader), m_platformLayer(platformLayer)
{
    setObjectName(QStringLiteral("dlgHistoryFiles"));
    setWindowTitle(QStringLiteral("История ребёнка"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Оценки, из которых составляется история (по датам). Добавьте "
                                            "оценки из других папок или уберите лишние."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstHistoryFiles"));
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFiles->setMinimumSize(520, 200);
    layout->addWidget(lstFiles);

    auto* row = new QHBoxLayout;
    auto* btnAdd = new QPushButton(QStringLiteral("&Добавить…"), this);
    btnAdd->setObjectName(QStringLiteral("btnHistoryAdd"));
    btnRemove = new QPushButton(QStringLiteral("&Убрать"), this);
    btnRemove->setObjectName(QStringLiteral("btnHistoryRemove"));
    row->addWidget(btnAdd);
    row->addWidget(btnRemove);
    row->addStretch();
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("btnsHistory"));
    btnMake = buttons->addButton(QStringLiteral("&Составить историю"), QDialogButtonBox::AcceptRole);
    btnMake->setObjectName(QStringLiteral("btnHistoryMake"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnHistoryCancel"));
    layout->addWidget(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &HistoryFilesDialog::addChosenFile);
    connect(btnRemove, &QPushButton::clicked, this, &HistoryFilesDialog::removeSelected);
    connect(lstFiles, &QListWidget::itemSelectionChanged, this,
            [this] { btnRemove->setEnabled(!lstFiles->selectedItems().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it fills lstFiles and sets the state of btnRemove and btnMake, which must
    // exist by then.
    showEntries();
}

HistoryFilesDialog::~HistoryFilesDialog() = default;

// The paths come out in date order, since the constructor and each change to m_entries end in
// showEntries().
QStringList HistoryFilesDialog::files() const
{
    QStringList paths;
    for (const CaseloadEntry& entry : m_entries)
        paths << entry.file;
    return paths;
}

void HistoryFilesDialog::showEntries()
{
    // A stable sort keeps entries of the same date in the order they already had, so they don't
    // change places when the list is rebuilt.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const CaseloadEntry& a, const CaseloadEntry& b) {
        return a.assessmentDate < b.assessmentDate;
    });
    lstFiles->clear();
    for (const CaseloadEntry& entry : std::as_const(m_entries)) {
        auto* item = new QListWidgetItem(entryText(entry), lstFiles);
        item->setToolTip(QDir::toNativeSeparators(entry.file));
        // removeSelected() finds the entry by this path, so it must stay exactly as in entry.file,
        // not in the native form the tooltip shows.
        item->setData(Qt::UserRole, entry.file);
    }
    // The rebuilt rows start unselected, so there is nothing to remove yet.
    btnRemove->setEnabled(false);
    btnMake->setEnabled(m_entries.size() >= 2);
}

// A file already listed counts as success and is neither read again nor added twice. A refused
// file leaves m_entries untouched, because the entry is appended only after both checks.
bool HistoryFilesDialog::addFile(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    for (const CaseloadEntry& entry : std::as_const(m_entries))
        if (Files::isOneOf(file, {entry.file}))
            return true; // in the list already
    const CaseloadEntry entry = m_reader.read(file);
    QString problem = entry.problem;
    // The reader's own problem comes first; the missing profile is reported only for a file that
    // was read without one.
    if (problem.isEmpty() && !entry.hasProfile)
        problem = QStringLiteral("В файле «%1» не заполнен профиль ребёнка: в истории ему нет места.")
                      .arg(QDir::toNativeSeparators(file));
    if (!problem.isEmpty()) {
        m_platformLayer.showMessage(this, QStringLiteral("Оценка не добавлена в историю. ") + problem,
                                    QStringLiteral("Внимание"), Platform::Icon::Warning);
        return false;
    }
    m_entries.append(entry);
    showEntries();
    return true;
}

void HistoryFilesDialog::addChosenFile()
{
    // The entries are sorted, so the dialog starts in the folder of the latest assessment; with an
    // empty list no folder is given.
    const QString folder =
        m_entries.isEmpty() ? QString() : QFileInfo(m_entries.constLast().file).absolutePath();
    const std::optional<QString> path = m_platformLayer.askOpenFileName(
        this, {MatrixFilter, QStringLiteral("Талвенор: Добавить оценку в историю"), folder,
               QStringLiteral("tlv"), QString()});
    // The result can be ignored here, as addFile() has already told the user about a refusal.
    if (path)
        addFile(*path);
}

void HistoryFilesDialog::removeSelected()
{
    // The paths are copied out of the rows first, because showEntries() deletes the row items.
    // Only the list changes; the files stay on disk.
    QStringList removed;
    for (const QListWidgetItem* item : lstFiles->selectedItems())
        removed << item->data(Qt::UserRole).toString();
    m_entries.removeIf([&removed](const CaseloadEntry& entry) { return removed.contains(entry.file); });
    showEntries();
}
