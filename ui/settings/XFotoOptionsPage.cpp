// The options page of the design dialog: the desktop controls.
#include "vexa/ui/XFotoOptionsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "vexa/desk/XDesignValues.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XHotKeys.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XFormatsDialog.h"

namespace vx {

using namespace design_values;

namespace {

// The desk controls the user may show and give hot keys, with their captions; the last two are shown only
// where the photo brings what they open.
bool Optional(const std::string& name) {
    // These five names get the extra note line under their caption in the controls grid, stacked
    // in one vertical layout with the caption.
    return name == "music" || name == "featured" || name == "active_home" || name == "gps" ||
           name == "copyright";
}

// The stored shortcut of a key-sequence field: its first combination, or none; Shift alone is no modifier
// a desktop-wide key may take (it would take a character away from typing).
uint16_t ShortcutOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return 0;
    const uint16_t key = HotKeyFromKeyCombination(sequence[0]);
    if (!IsValidHotKey(key)) return 0;
    // The result 0 means no shortcut, and ControlChanged stores it as such. Shift alone passes
    // only with a function key: Shift+F5 is kept, Shift+A gives 0. Ctrl+Shift+A passes because its
    // modifiers are more than Shift.
    const uint16_t mods = key & kHotKeyModifiers;
    if (mods == kHotKeyShift && !IsFunctionKey(HotKeyKey(key))) return 0;
    return key;
}

// The control's own icon as the desktop shows it, at 32 pixels of the widget's scale; none for a control
// the desk draws no icon for.
QPixmap ControlIcon(const std::string& name, qreal ratio) {
    // The size is in device pixels. At ratio 1.5 the icon is painted at 48 pixels, and the ratio
    // set below makes it show as 32 logical pixels, filling the fixed 32×32 label.
    const int size = qRound(32 * ratio);
    TXBitmap icon;
    if (!PaintDeskIcon(name, size, icon)) return {};
    // The QImage only wraps the bitmap's buffer, which goes when icon leaves scope, so copy() must
    // come before the pixmap outlives this function.
    QPixmap pixmap = QPixmap::fromImage(
        QImage(icon.ScanLine(0), icon.Width(), icon.Height(), icon.Stride(), QImage::Format_ARGB32).copy());
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// This returns the stored item of a control, adding a new one only when create is true; otherwise
// it gives null for a control with no item. Load reads with false, so showing a monitor never adds
// entries.
TXFotoDeskIconItem* ControlItem(TXFotoDeskIconIniObject& icons, const std::string& name, bool create) {
    if (auto* item = icons.Controls.FindByName(name)) return item;
    if (!create) return nullptr;
    auto* item = icons.Controls.Add();
    item->SetName(name);
    return item;
}

}  // namespace

const std::vector<std::pair<std::string, uint32_t>>& TXFotoLEOptionsFre::ControlNames() {
    // The desk's icons and the two shown only when a pack offers them.
    static const std::vector<std::pair<std::string, uint32_t>> names = [] {
        auto all = DeskControlTexts();
        all.push_back({"active_home", txt::CmdHome});
        all.push_back({"copyright", txt::CmdCopyright});
        return all;
    }();
    return names;
}

TXFotoLEOptionsFre::TXFotoLEOptionsFre(const TXDesignDialogInput& input, QWidget* parent)
    : TXDesignPage(input, parent) {
    setObjectName("FotoLEOptionsFre");
    auto* alphaLabel = new QLabel(UiText(txt::IconTransparency));
    IconTransparencyTrack = new QSlider(Qt::Horizontal);
    IconTransparencyTrack->setObjectName("IconTransparencyTrack");
    IconTransparencyTrack->setRange(kIconTrackMin, kTrackMax);
    IconTransparencyTrack->setPageStep(5);
    IconTransparencyTrack->setTickPosition(QSlider::TicksBelow);
    IconTransparencyTrack->setTickInterval(5);
    IconTransparencyTrack->setMinimumWidth(160);
    IconTransparencyTrack->setToolTip(UiText(txt::IconTransparencyHint));
    alphaLabel->setBuddy(IconTransparencyTrack);
    auto* sizeLabel = new QLabel(UiText(txt::IconSize));
    IconSizeBox = new QComboBox;
    IconSizeBox->setObjectName("IconSizeBox");
    // The row index is what IconSizeOfLine and IconSizeLine translate: 0 large, 1 medium, 2 small.
    // These mappings must follow this order.
    for (uint32_t t : {txt::IconSizeLarge, txt::IconSizeMedium, txt::IconSizeSmall})
        IconSizeBox->addItem(UiText(t));
    sizeLabel->setBuddy(IconSizeBox);
    auto* controlsLabel = new QLabel(UiText(txt::DesktopControls));
    HotView = new QScrollArea;
    HotView->setObjectName("HotView");
    HotView->setWidgetResizable(true);
    controlsLabel->setBuddy(HotView);
    IconTransparencyTrack->setAccessibleName(Spoken(alphaLabel->text()));
    IconSizeBox->setAccessibleName(Spoken(sizeLabel->text()));
    HotView->setAccessibleName(Spoken(controlsLabel->text()));

    auto* panels = new QWidget;
    auto* grid = new QGridLayout(panels);
    grid->setColumnStretch(1, 1);
    const QString showText = UiText(txt::ShowOnDesktop), keyText = UiText(txt::HotKey);
    int row = 0;
    // This collects the widgets in tab order: the slider, the size box, each row's check box and
    // key field, and last the Other Settings button. The loop after the layout chains them
    // pairwise.
    std::vector<QWidget*> order = {IconTransparencyTrack, IconSizeBox};
    for (const auto& [name, text] : ControlNames()) {
        QString caption = UiText(text);
        auto* icon = new QLabel;
        icon->setObjectName(QString::fromStdString("Icon:" + name));
        icon->setPixmap(ControlIcon(name, devicePixelRatioF()));
        icon->setFixedSize(32, 32);
        grid->addWidget(icon, row, 0);
        auto* label = new QLabel(caption);
        if (Optional(name)) {
            auto* note = new QLabel(UiText(txt::OptionalControlLine));
            note->setForegroundRole(QPalette::PlaceholderText);
            auto* both = new QVBoxLayout;
            both->setSpacing(0);
            both->addWidget(label);
            both->addWidget(note);
            grid->addLayout(both, row, 1);
        } else {
            grid->addWidget(label, row, 1);
        }
        auto* visible = new QCheckBox(showText);
        visible->setObjectName(QString::fromStdString("Visible:" + name));
        visible->setAccessibleName(caption + ": " + Spoken(showText));
        auto* keyLabel = new QLabel(keyText);
        auto* key = new QKeySequenceEdit;
        key->setObjectName(QString::fromStdString("HotKey:" + name));
        key->setClearButtonEnabled(true);
        key->setToolTip(UiText(txt::HotKeyHint));
        key->setAccessibleName(caption + ": " + Spoken(keyText));
        key->setMinimumWidth(140);
        keyLabel->setBuddy(key);
        grid->addWidget(visible, row, 2);
        grid->addWidget(keyLabel, row, 3);
        grid->addWidget(key, row, 4);
        order.push_back(visible);
        order.push_back(key);
        // The map pairs each control's check box (first) with its key field (second). Load,
        // ControlChanged, VisibleBox and HotKeyEdit all look the control up by name here.
        m_controls[name] = {visible, key};
        // Toggling the check box passes true, so the change raises "image_style" for the monitor.
        // Key edits only save the settings.
        connect(visible, &QCheckBox::toggled, this, [this, name] { ControlChanged(name, true); });
        connect(key, &QKeySequenceEdit::editingFinished, this, [this, name] { ControlChanged(name, false); });
        // This handler reacts to every change of the field. Each QSignalBlocker keeps the
        // correction it makes from re-entering this handler. ControlChanged then reads the field
        // as corrected, not s.
        connect(key, &QKeySequenceEdit::keySequenceChanged, this, [this, name, key](const QKeySequence& s) {
            if (s.count() > 1) {
                // One key combination is a hot key: the first one typed stays.
                QSignalBlocker block(key);
                key->setKeySequence(QKeySequence(s[0]));
            }
            if (!s.isEmpty() && ShortcutOf(s) == 0) {
                // Not a key a desktop-wide shortcut may take: the field stays empty.
                QSignalBlocker block(key);
                key->clear();
            }
            ControlChanged(name, false);
        });
        ++row;
    }
    // The stretch row below the last control keeps the rows packed at the top of the scroll area.
    grid->setRowStretch(row, 1);
    HotView->setWidget(panels);

    OtherBtn = new QPushButton(UiText(txt::OtherSettings));
    OtherBtn->setObjectName("OtherBtn");
    OtherBtn->setAccessibleName(Spoken(OtherBtn->text()));
    order.push_back(OtherBtn);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(alphaLabel, IconTransparencyTrack);
    form->addRow(sizeLabel, IconSizeBox);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(controlsLabel);
    all->addWidget(HotView, 1);
    all->addWidget(OtherBtn, 0, Qt::AlignLeft);
    // The loop starts at 1 so each widget is linked to the one before it; with n widgets it makes
    // n−1 links.
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(IconTransparencyTrack, &QSlider::valueChanged, this, [this](int position) {
        // Load sets the slider with m_loading true. Without this guard, showing a monitor would
        // write its value back and raise a command.
        if (m_loading || !m_in.Settings) return;
        m_in.Settings->Desktop->Monitor(m_monitor)->DeskIcons->IconAlpha = IconAlphaOfPosition(position);
        Raise("image_style");
    });
    connect(IconSizeBox, &QComboBox::currentIndexChanged, this, [this](int line) {
        if (m_loading || !m_in.Settings) return;
        m_in.Settings->Desktop->Monitor(m_monitor)->DeskIcons->IconSize = IconSizeOfLine(line);
        Raise("image_style");
    });
    connect(OtherBtn, &QPushButton::clicked, this, [this] { EditOtherSettings(); });
}

void TXFotoLEOptionsFre::EditOtherSettings() {
    if (!m_in.Settings) return;
    // The dialog edits a copy. Only a confirmed dialog assigns it back, so cancelling leaves
    // CalendarFormat as it was. m_in.EditFormats, when set, replaces the real dialog.
    auto formats = MakeOwned<TXFormatSettingsObject>();
    formats->Assign(m_in.Settings->CalendarFormat.get());
    const bool confirmed = m_in.EditFormats ? m_in.EditFormats(this, *formats) : EditFormats(this, *formats);
    if (!confirmed) return;
    m_in.Settings->CalendarFormat->Assign(formats.get());
    Saved();
    // The formats are the whole program's: every monitor's calendars are written in them.
    const int monitors = m_in.Monitors ? static_cast<int>(m_in.Monitors().size()) : 1;
    if (m_in.Command)
        for (int m = 0; m < std::max(monitors, 1); ++m) m_in.Command(m, "layout", {});
}

QCheckBox* TXFotoLEOptionsFre::VisibleBox(const std::string& control) const {
    auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.first;
}

QKeySequenceEdit* TXFotoLEOptionsFre::HotKeyEdit(const std::string& control) const {
    auto it = m_controls.find(control);
    return it == m_controls.end() ? nullptr : it->second.second;
}

void TXFotoLEOptionsFre::Load(int monitor) {
    // The monitor is recorded before the settings check, so Monitor() and later changes refer to
    // it even when there are no settings.
    m_monitor = monitor;
    if (!m_in.Settings) return;
    m_loading = true;
    TXFotoDeskIconIniObject& icons = *m_in.Settings->Desktop->Monitor(monitor)->DeskIcons;
    IconTransparencyTrack->setValue(IconAlphaPosition(icons.IconAlpha));
    IconSizeBox->setCurrentIndex(IconSizeLine(icons.IconSize));
    for (auto& [name, controls] : m_controls) {
        const TXFotoDeskIconItem* item = ControlItem(icons, name, false);
        QSignalBlocker b1(controls.first), b2(controls.second);
        // A control with no stored item is shown as visible and without a hot key, the defaults
        // ControlChanged leaves unstored.
        controls.first->setChecked(!item || item->Visible);
        const QKeyCombination key = item ? HotKeyToKeyCombination(item->HotKey) : QKeyCombination();
        // A combination whose key is Qt::Key_unknown is shown as an empty field rather than as a
        // sequence.
        controls.second->setKeySequence(key.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(key));
    }
    m_loading = false;
}

void TXFotoLEOptionsFre::ControlChanged(const std::string& name, bool visibilityChanged) {
    if (m_loading || !m_in.Settings) return;
    auto it = m_controls.find(name);
    if (it == m_controls.end()) return;
    TXFotoDeskIconIniObject& icons = *m_in.Settings->Desktop->Monitor(m_monitor)->DeskIcons;
    const bool visible = it->second.first->isChecked();
    const uint16_t key = ShortcutOf(it->second.second->keySequence());
    // An item is created only for a non-default state, hidden or with a key. A visible control
    // without a key and without an item gets null and writes nothing.
    TXFotoDeskIconItem* item = ControlItem(icons, name, !visible || key != 0);
    if (!item) return;
    // An unchanged state returns before saving or raising, so repeated calls, such as the ones
    // from Commit, cost nothing.
    if (item->Visible == visible && item->HotKey == key) return;
    item->Visible = visible;
    item->HotKey = key;
    if (visibilityChanged)
        Raise("image_style");
    else
        Saved();
}

// The panels' states are written whenever they change; the monitor's settings hold them already.
void TXFotoLEOptionsFre::Commit() {
    if (!m_in.Settings) return;
    for (const auto& [name, controls] : m_controls) {
        (void)controls;
        // m_loading is cleared only for the call, so Commit writes even in the middle of a load,
        // and the caller's state is restored after each control.
        const bool loading = m_loading;
        m_loading = false;
        ControlChanged(name, false);
        m_loading = loading;
    }
}

}  // namespace vx
