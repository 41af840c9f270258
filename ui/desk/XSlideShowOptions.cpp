/*
 * Lets the user set how many seconds each slide stays, then save, save and start, or cancel. The
 * constructor builds one spin box row and three buttons, each ending the dialog with its own
 * result code. SetInterval and Interval both pass the value through ClampSlideInterval. Execute
 * runs a modal instance and writes the interval back only for the two saving results.
 */
#include "vexa/ui/XSlideShowOptions.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vexa/desk/XSlideShow.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/ui/XUiText.h"

namespace vx {

TXSlideShowOptionsDlg::TXSlideShowOptionsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Spoken(UiText(txt::SlideShowCaption)));
    auto* group = new QGroupBox(this);
    auto* every = new QLabel(UiText(txt::ChangeImageEvery) + ":", group);
    m_spin = new QSpinBox(group);
    m_spin->setRange(1, 9999);  // at most 4 figures
    // This default shows until SetInterval is called.
    m_spin->setValue(10);
    // The buddy lets the label's shortcut move focus to the spin box.
    every->setBuddy(m_spin);
    auto* seconds = new QLabel(UiText(txt::Seconds), group);
    auto* row = new QHBoxLayout(group);
    row->addWidget(every);
    row->addWidget(m_spin);
    row->addWidget(seconds);
    row->addStretch(1);
    // Screen readers get the label's spoken text without its trailing colon.
    m_spin->setAccessibleName(Spoken(every->text()).remove(':'));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start = buttons->addButton(UiText(txt::SaveAndStartSlideShow), QDialogButtonBox::AcceptRole);
    QPushButton* save = buttons->addButton(UiText(txt::Save), QDialogButtonBox::ApplyRole);
    QPushButton* cancel = buttons->addButton(UiText(txt::Cancel), QDialogButtonBox::RejectRole);
    for (QPushButton* b : {start, save, cancel}) b->setAccessibleName(Spoken(b->text()));
    start->setDefault(true);
    // Each button passes its own code to done, so exec returns 6 for start, 1 for save and 0 for
    // cancel.
    connect(start, &QPushButton::clicked, this, [this] { done(SavedAndStart); });
    connect(save, &QPushButton::clicked, this, [this] { done(Saved); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TXSlideShowOptionsDlg::SetInterval(int32_t seconds) {
    m_spin->setValue(ClampSlideInterval(seconds));
}

int32_t TXSlideShowOptionsDlg::Interval() const {
    return ClampSlideInterval(m_spin->value());
}

int TXSlideShowOptionsDlg::Execute(int32_t& interval) {
    TXSlideShowOptionsDlg dialog;
    dialog.SetInterval(interval);
    const int result = dialog.exec();
    // Escape or the close box rejects with 0, the same value as Cancelled, so the caller's
    // interval stays untouched.
    if (result == Saved || result == SavedAndStart) interval = dialog.Interval();
    return result;
}

}  // namespace vx
