// The date formats dialog ("Other Settings" of the options page): the language of the month and day names,
// the first day of the week and the short and long date formats the wallpaper's calendars write, with
// today's date as a sample; "Use the System's Formats" fills in the machine's.
#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vx {

class TXFormatSettingsObject;

class TXFormatsDialog : public QDialog {
public:
    TXFormatsDialog(const TXFormatSettingsObject& formats, QWidget* parent = nullptr);
    ~TXFormatsDialog() override;
    // The formats as the dialog holds them (the ones it was given, with the user's changes).
    const TXFormatSettingsObject& Formats() const { return *m_formats; }
    // Fills in the names, first day and date formats of a locale ("de_DE"); an unknown name changes nothing.
    void ChooseLanguage(const QString& localeName);

    QComboBox *LanguageBox, *FirstDayBox;
    QLineEdit *ShortDateEdit, *LongDateEdit;
    QLabel* SampleLabel;
    QPushButton* SystemBtn;

private:
    void Show();
    void ShowSample();
    std::unique_ptr<TXFormatSettingsObject> m_formats;
    bool m_showing = false;
};

// Shows the dialog over parent; true, with formats replaced by the dialog's, when the user confirmed it.
bool EditFormats(QWidget* parent, TXFormatSettingsObject& formats);

}  // namespace vx
