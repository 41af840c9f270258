// Registration of the design layer's classes for creation by name.
#include "vexa/design/XDesign.h"

#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDesignItems.h"
#include "vexa/design/XHitItems.h"
#include "vexa/design/XPage.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

// Registers the storage classes, the default classes, the hit classes, the data defaults, then
// every item kind, the page and the stored page, so each can be created from its stored class
// name.
void RegisterDesignClasses() {
    RegisterStorageClasses();
    RegisterDesignDefaultClasses();
    RegisterHitClasses();
    RegisterDataDefaultClasses();
    TXClassRegistry::RegisterClasses<TXDesignItem, TXDGroupItem, TXDSpaceItem, TXDBorderItem, TXDImageItem,
                                     TXDBgItem, TXDLiveImageItem, TXDShapeItem, TXDTextItem, TXDMonthTextItem,
                                     TXDWeekMonthItem, TXDMonthItem, TXDVScheduleItem, TXDRichTextItem,
                                     TXPageObject, TXStoredPage>();
}

}  // namespace vx
