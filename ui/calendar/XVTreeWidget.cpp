/*
 * Shows calendar objects as a one-column list sorted by start date, each item carrying its object
 * pointer in Qt::UserRole. The gear updates it through Fill, AddNode, RemoveNode, RefreshNode and
 * SetSelectedNode, which set m_syncing around item changes so the current-item handler does not
 * echo them back. Only current-item changes made while m_syncing is clear reach the gear. The
 * Delete key and the context menu also act through the gear.
 */
#include "vexa/ui/XVTreeWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "vexa/lang/XTexts.h"
#include "vexa/ui/XUiText.h"

#include "XCalendarUi.h"

namespace vx {

using namespace calendar_ui;

TXVTreeWidget::TXVTreeWidget(bool newestFirst, QWidget* parent)
    : QTreeWidget(parent), m_newestFirst(newestFirst) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setColumnCount(1);
    // Tells the gear a change is coming before handing it the new object, which is null when no
    // item is current.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (m_syncing || !m_gear) return;
        m_gear->TreeSelectionChanging();
        m_gear->TreeSelectionChanged(Object(current));
    });
}

void TXVTreeWidget::Bind(TXVTreeGear* gear) {
    m_gear = gear;
    gear->Tree = this;
}

TXCustomVDataObject* TXVTreeWidget::Object(const QTreeWidgetItem* item) {
    return item ? static_cast<TXCustomVDataObject*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Linear search of the top-level items; null when the object is null or not listed.
QTreeWidgetItem* TXVTreeWidget::Item(TXCustomVDataObject* object) const {
    if (!object) return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (Object(topLevelItem(i)) == object) return topLevelItem(i);
    return nullptr;
}

namespace {

// Objects that are neither journals nor events start at 0, so they sort as the oldest.
TXDateTime StartOf(const TXCustomVDataObject* o) {
    if (auto* j = dynamic_cast<const TXVJournalObject*>(o)) return j->DTStart->DDate;
    if (auto* e = dynamic_cast<const TXCustomVEventObject*>(o)) return e->DTStart->DDate;
    return 0;
}

}  // namespace

// Inserts before the first item that is strictly newer, or strictly older when newest first, so
// ties keep the order they were added in. With oldest first and starts 1, 3, 5, a new 3 goes to
// index 2.
void TXVTreeWidget::AddNode(TXCustomVDataObject* object) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(object));
    const TXDateTime start = StartOf(object);
    int at = 0;
    while (at < topLevelItemCount()) {
        const TXDateTime other = StartOf(Object(topLevelItem(at)));
        if (m_newestFirst ? other < start : other > start) break;
        ++at;
    }
    m_syncing = true;
    insertTopLevelItem(at, item);
    m_syncing = false;
    RefreshNode(object);
}

void TXVTreeWidget::RemoveNode(TXCustomVDataObject* object) {
    m_syncing = true;
    // Deleting the item removes it from the tree; an unknown object gives null, and deleting null
    // does nothing.
    delete Item(object);
    m_syncing = false;
}

void TXVTreeWidget::RefreshNode(TXCustomVDataObject* object) {
    QTreeWidgetItem* item = Item(object);
    if (!item) return;
    item->setText(0, QString::fromStdString(object->DisplayText()));
    QIcon icon;
    // Only notes with a picture get an icon; any other node has its icon cleared.
    if (auto* note = dynamic_cast<TXCustomVNoteObject*>(object)) {
        const QImage image = ImageOf(*note->Image);
        if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
    }
    item->setIcon(0, icon);
}

void TXVTreeWidget::SetSelectedNode(TXCustomVDataObject* object) {
    m_syncing = true;
    QTreeWidgetItem* item = Item(object);
    setCurrentItem(item);
    if (!item) clearSelection();
    m_syncing = false;
}

TXCustomVDataObject* TXVTreeWidget::SelectedNode() const {
    return Object(currentItem());
}

void TXVTreeWidget::Fill(TXVTabObject* tab) {
    m_syncing = true;
    clear();
    m_syncing = false;
    for (int i = 0; tab && i < tab->Items.Count(); ++i) {
        TXCustomVDataObject* item = tab->Items.Node(i);
        // Made in memory only, not yet a page; these objects are skipped.
        if (item->Has(dsNew)) continue;  // made in memory only, not yet a page
        AddNode(item);
    }
    SetSelectedNode(nullptr);
}

void TXVTreeWidget::keyPressEvent(QKeyEvent* event) {
    // The Delete key is consumed here and never reaches QTreeWidget.
    if (event->key() == Qt::Key_Delete && m_gear) {
        m_gear->DeleteSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TXVTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    // No menu opens without a gear and a selected node.
    if (!m_gear || !SelectedNode()) return;
    QMenu menu(this);
    menu.addAction(UiText(txt::ChangeIcon, "Change &Icon..."), this, [this] { ChangeIcon(); });
    menu.addAction(UiText(txt::Delete, "&Delete"), this, [this] { m_gear->DeleteSelected(); });
    menu.exec(event->globalPos());
}

void TXVTreeWidget::ChangeIcon() {
    // Only notes can take a picture; a failed load or a cancelled choice changes nothing.
    auto* note = dynamic_cast<TXCustomVNoteObject*>(m_gear->Selected());
    if (!note) return;
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty()) return;
    if (!note->Image->LoadFromFile(file.toStdString())) return;
    m_gear->DataChanged();
    RefreshNode(note);
}

}  // namespace vx
