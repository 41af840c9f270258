// The tree of a calendar window's pages or holidays.
#pragma once

#include <QTreeWidget>

#include "vexa/calendar/XVDataGears.h"

namespace vx {

// The tree of a window's pages or holidays, sorted by their date (newest or earliest first).
class TXVTreeWidget : public QTreeWidget, public IXVTreeView {
public:
    TXVTreeWidget(bool newestFirst, QWidget* parent = nullptr);
    void Bind(TXVTreeGear* gear);
    void AddNode(TXCustomVDataObject* object) override;
    void RemoveNode(TXCustomVDataObject* object) override;
    void RefreshNode(TXCustomVDataObject* object) override;
    bool HasNode(TXCustomVDataObject* object) const override { return Item(object) != nullptr; }
    void SetSelectedNode(TXCustomVDataObject* object) override;
    TXCustomVDataObject* SelectedNode() const override;
    void Fill(TXVTabObject* tab) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* Item(TXCustomVDataObject* object) const;
    static TXCustomVDataObject* Object(const QTreeWidgetItem* item);
    void ChangeIcon();

    TXVTreeGear* m_gear = nullptr;
    bool m_newestFirst;
    bool m_syncing = false;
};

}  // namespace vx
