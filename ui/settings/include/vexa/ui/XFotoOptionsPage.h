// The settings window's options page: the desk controls and the date formats.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>
#include "vexa/ui/XDesignPage.h"

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QPushButton;
class QScrollArea;
class QSlider;

namespace vx {

// The options page: the desktop controls' transparency and size, each control's icon, visibility and hot
// key, and the date formats ("Other Settings").
class TXFotoLEOptionsFre : public TXDesignPage {
public:
    TXFotoLEOptionsFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    void Load(int monitor) override;
    void Commit() override;
    // The desk controls listed, in the order of their icons, with their caption texts.
    static const std::vector<std::pair<std::string, uint32_t>>& ControlNames();
    QCheckBox* VisibleBox(const std::string& control) const;
    QKeySequenceEdit* HotKeyEdit(const std::string& control) const;
    // The date formats dialog; confirmed, the settings take its formats and every monitor's calendars are
    // composed again ("layout").
    void EditOtherSettings();

    QSlider* IconTransparencyTrack;
    QComboBox* IconSizeBox;
    QScrollArea* HotView;
    QPushButton* OtherBtn;

private:
    void ControlChanged(const std::string& name, bool visibilityChanged);
    std::map<std::string, std::pair<QCheckBox*, QKeySequenceEdit*>> m_controls;
};

}  // namespace vx
