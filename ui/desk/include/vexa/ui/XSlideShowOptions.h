// The slide show's options: how many seconds each photo stays (1..9999), saved, or saved and started.
#pragma once

#include <QDialog>
#include <cstdint>

class QSpinBox;

namespace vx {

class TXSlideShowOptionsDlg : public QDialog {
public:
    enum Result { Cancelled = 0, Saved = 1, SavedAndStart = 6 };
    explicit TXSlideShowOptionsDlg(QWidget* parent = nullptr);
    void SetInterval(int32_t seconds);
    int32_t Interval() const;
    QSpinBox* Spin() const { return m_spin; }
    // Shows the dialog with the interval; Saved or SavedAndStart put the new interval into it.
    static int Execute(int32_t& interval);

private:
    QSpinBox* m_spin;
};

}  // namespace vx
