// The settings window's layout and style page.
#pragma once

#include "vexa/ui/XDesignPage.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QListWidget;
class QPushButton;
class QSlider;

namespace vx {

// The layout and style page: the layouts as thumbnails, the calendar font and its script, leading, month-name
// visibility, background and notes transparency, and the calendar colours.
class TXFotoLEDesignFre : public TXDesignPage {
public:
    TXFotoLEDesignFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    void Load(int monitor) override;
    void EditColors();

    QListWidget* LayoutView;
    QFontComboBox* CalFontBox;
    // The scripts the calendar font writes: choosing one offers only the fonts that write it.
    QComboBox* CalFontCharsetBox;
    QCheckBox *CalBoldBtn, *CalItalicBtn;
    QComboBox* DaySpaceBox;
    QSlider *MonthContrastTrack, *TransparencyTrack, *NotesTransparencyTrack;
    QPushButton* ColorsBtn;

private:
    void ListScripts();
};

}  // namespace vx
