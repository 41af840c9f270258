// The settings window's photo images page, and the deletion of a photo's pack it offers.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include "vexa/desk/XDesignValues.h"
#include "vexa/ui/XDesignPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx {

// The photo images page: one group of thumbnails per photo pack, with check boxes; how often the photo
// changes, in which order, where it goes, how large the thumbnails are, and the user's own images.
class TXFotoImagesFre : public TXDesignPage {
public:
    TXFotoImagesFre(const TXDesignDialogInput& input, QWidget* parent = nullptr);
    ~TXFotoImagesFre() override;
    void Load(int monitor) override;
    void Commit() override;
    // The installed packs changed: the groups are made anew (the checks are kept).
    void PacksChanged();
    // Selecting a photo: it and its group are checked, the checks kept, and it is shown.
    void SelectPhoto(const std::string& photo);
    // Check All / Uncheck All on the current group.
    void CheckCurrentGroup(bool checked);
    int GroupCount() const;
    std::string GroupPack(int group) const;
    QCheckBox* GroupCheck(int group) const;
    QListWidget* GroupList(int group) const;
    void SetCurrentGroup(int group);

    QComboBox *FrequencyBox, *PositionBox, *ThnSizeBox;
    QCheckBox* RandomImagesBtn;
    QPushButton *ImgCheckAllBtn, *ImgUncheckAllBtn, *MyImagesBtn;
    // The selected photo's information, print and delete: "copyright", "print" and "delete" with the
    // photo's identity, for monitor 0; enabled while a photo is selected.
    QPushButton *InfoBtn, *PrintBtn, *DeleteBtn;
    QScrollArea* ImagesView;
    // The identity of the selected photo, empty when none is.
    std::string SelectedPhotoName() const;

private:
    struct TXGroup;
    void BuildGroups();
    void ShowChecks();
    std::vector<design_values::TXPackChecks> Checks() const;
    void ChecksChanged();
    void PhotoCommand(const std::string& command);
    void EnablePhotoButtons();
    std::vector<std::unique_ptr<TXGroup>> m_groups;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_groupsLayout = nullptr;
    QLabel* m_empty = nullptr;
    int m_current = 0;
    int m_thnSize = -1;
};

// "delete" of a photo: the whole pack file the photo lies in goes (a photo cannot be taken out of its
// pack file; hiding one photo is the thumbnail's check box). Only a pack file lying directly in one of
// Folders (the data folder's picture folders) is deleted, after the user said Yes to a question listing
// the pack's photos; a pack elsewhere (such as the program's own pack), a folder of pictures, an unknown
// photo or a failed deletion are refused with a message. Questions go through the message service.
enum class TXDeletePackResult { Deleted, Declined, Refused };
TXDeletePackResult DeletePhotoPack(const TXFotoPackHeaders& packs, const std::string& photo,
                                   const std::vector<std::string>& folders);
// The folders packs may be deleted from: "<data>Pictures" and "<data>MyPictures".
std::vector<std::string> DeletablePackFolders();

}  // namespace vx
