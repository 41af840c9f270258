// The print dialog: a print template, a month and year, the calendar font, colours and transparency, a live
// preview of the page, and printing at 600 dpi through the printer dialog. The user's print styles and the
// template last printed are kept in the settings.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "vexa/calendar/XVCalendarStore.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XPage.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace vx {

class TXFormatSettingsObject;
class TXFotoPack;
class TXFotoPrintDesignIniObject;
class TXPagePreview;
class TXTemplatesBox;

// Asks for the printer and its paper; tests answer without a window.
class IXPrinterDialog {
public:
    virtual ~IXPrinterDialog() = default;
    // False when the user cancels.
    virtual bool Execute(QPrinter& printer, QWidget* parent) = 0;
};

// The system's printer dialog.
class TXQtPrinterDialog : public IXPrinterDialog {
public:
    bool Execute(QPrinter& printer, QWidget* parent) override;
};

struct TXPrintDialogInput {
    const TXTemplatesBox* Templates = nullptr;
    const TXFotoPack* Pack = nullptr;       // with the photo to print as its current photo
    TXVCalendarStore* Calendars = nullptr;  // the page is composed anew whenever it is read again
    const TXFormatSettingsObject* Format = nullptr;
    TXFotoPrintDesignIniObject* Settings =
        nullptr;  // the styles, copied in and (when the dialog closes) back
    int Month = 1, Year = 2000;
    uint32_t LgID = 9;
    std::string Title = "Vexa";  // the print job's name
    // The ads of the page's ad places (none: the places stay empty).
    std::function<void(const TXFotoPack& pack, TXDDefaultList& defaults)> Ads;
};

class TXFotoPrintDlg : public QDialog, public IXVStoreListener {
public:
    TXFotoPrintDlg(const TXPrintDialogInput& input, IXPrinterDialog& printerDialog,
                   QWidget* parent = nullptr);
    ~TXFotoPrintDlg() override;

    // Reads the template into the page and shows it with the styles.
    void SelectTemplate(int index);
    // The page composed anew from the template, the month and the styles, then shown.
    void ApplyStyles();
    // 0 opaque .. 25 fully transparent calendar backgrounds.
    void SetTransparency(int position);
    void SetFontName(const std::string& name, bool bold, bool italic);
    void SetUseDefaultColors(bool on);
    // Asks for the printer and prints the page; false when cancelled or failed (the message says why).
    bool PrintClicked();
    // Copies the styles and the template's name back into the settings.
    void StoreSettings();

    TXPagePreview* Preview() const { return m_preview; }
    const TXFotoPrintDesignIniObject& Styles() const { return *m_styles; }
    std::string Message() const;
    int SelectedTemplate() const;

    QComboBox* MonthEdit;
    QSpinBox* YearUpDown;
    QPushButton *FontButton, *ColorsButton, *PrintButton, *CloseButton;
    QSlider* TransparencyTrack;
    QListWidget* TemplateBox;

    void StoreReloaded() override;
    void StoreGone() override { m_in.Calendars = nullptr; }

protected:
    void done(int result) override;

private:
    void ShowMessage(const QString& text, bool error);
    void EditColors();
    void EditFont();

    TXPrintDialogInput m_in;
    IXPrinterDialog& m_printerDialog;
    std::unique_ptr<TXFotoPrintDesignIniObject> m_styles;
    std::unique_ptr<TXPageObject> m_template;
    TXDDefaultList m_photoDefaults;
    bool m_useDefaultColors = false;
    TXPagePreview* m_preview;
    QScrollArea* m_previewArea;
    QLabel* m_message;
};

// Shows the dialog modally; the settings hold the styles and the template afterwards.
class TXFotoPrintDialog {
public:
    static int Execute(const TXPrintDialogInput& input, IXPrinterDialog& printerDialog,
                       QWidget* parent = nullptr);
};

}  // namespace vx
