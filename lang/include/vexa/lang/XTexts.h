// The numbers of the program's texts in the language files. The readable sources in resources/languages/
// give each number its words in every language (a test keeps both lists and every language in step).
#pragma once

#include <cstdint>

namespace vx {

// VX_TEXTS is an X-macro. Each X(name, number) entry pairs a text's name with its number in the
// language files, and the caller supplies X to expand the list into the form it needs, as the enum
// and kAll below do. Numbers are grouped by topic with gaps between groups, and the import group
// (900, 901) comes after the 930s, so the list is not in ascending order. Every number must be
// nonzero, because TXLg::LoadWords skips key 0. Numbers below 0x80000000 also get "#13#10" turned
// into a line break by TXLg::Text. LanguageId must stay 1, because TXLg::LanguageID reads text 1.
#define VX_TEXTS(X)                                \
    /* General */                                  \
    X(LanguageId, 1)                               \
    X(LanguageIso, 2)                              \
    X(Ok, 10)                                      \
    X(Cancel, 11)                                  \
    X(Close, 12)                                   \
    X(Save, 13)                                    \
    X(Delete, 14)                                  \
    X(New, 15)                                     \
    X(Yes, 16)                                     \
    X(No, 17)                                      \
    X(Print, 18)                                   \
    X(Import, 19)                                  \
    /* Tray menu */                                \
    X(TrayOpen, 100)                               \
    X(TrayJournals, 101)                           \
    X(TrayQuickNote, 102)                          \
    X(TrayMyImages, 103)                           \
    X(TrayPhotoRecovery, 104)                      \
    X(TrayPrint, 105)                              \
    X(TraySlideShowOptions, 106)                   \
    X(TrayStartSlideShow, 107)                     \
    X(TrayStopSlideShow, 108)                      \
    X(TrayHideDesktopIcons, 109)                   \
    X(TrayRestoreDesktopIcons, 110)                \
    X(TrayRunAtStartupOptions, 111)                \
    X(TrayRunAtStartup, 112)                       \
    X(TrayLanguages, 113)                          \
    X(TrayEditions, 114)                           \
    X(TrayCheckUpdates, 115)                       \
    X(TrayPluginsPage, 116)                        \
    X(TrayHelp, 117)                               \
    X(TrayAbout, 118)                              \
    X(TrayExit, 119)                               \
    /* About and agreement */                      \
    X(AboutCaption, 120)                           \
    X(AboutVersion, 121)                           \
    X(AgreementCaption, 122)                       \
    X(AboutPhotographs, 123)                       \
    X(AboutLibraries, 124)                         \
    X(HelpCaption, 125)                            \
    X(NoTrayNote, 126)                             \
    X(AboutPhotoAuthor, 127)                       \
    X(AboutPhotoLicense, 128)                      \
    /* Tray questions and messages */              \
    X(UpdatesQuestion, 130)                        \
    X(CheckNow, 131)                               \
    X(NoThanks, 132)                               \
    X(NotInstalled, 133)                           \
    X(OpenPluginsPage, 134)                        \
    X(NoConnection, 135)                           \
    /* Photo information */                        \
    X(InfoAuthor, 200)                             \
    X(InfoReadLicense, 201)                        \
    X(InfoBuyPrints, 202)                          \
    X(InfoCommercialLicensing, 203)                \
    X(InfoUntitledImage, 204)                      \
    X(InfoCaption, 205)                            \
    /* Wallpaper commands and questions */         \
    X(PhotoNotAvailableQuestion, 210)              \
    X(DeletePackQuestion, 211)                     \
    X(PackCannotBeDeleted, 212)                    \
    X(FirstRunQuestion, 213)                       \
    X(QuickNoteCaption, 214)                       \
    X(DayWithoutJournal, 215)                      \
    X(OptionalControlLine, 216)                    \
    /* Wallpaper command captions */               \
    X(CmdMenu, 220)                                \
    X(CmdPhoto, 221)                               \
    X(CmdToggleCalendar, 222)                      \
    X(CmdToggleNotes, 223)                         \
    X(CmdToggleIcons, 224)                         \
    X(CmdPhotoRecovery, 225)                       \
    X(CmdRadio, 226)                               \
    X(CmdNext, 227)                                \
    X(CmdPrevious, 228)                            \
    X(CmdPrint, 229)                               \
    X(CmdHome, 230)                                \
    X(CmdCopyright, 231)                           \
    /* Photo images page */                        \
    X(ThumbnailsSize, 300)                         \
    X(CalendarLayout, 301)                         \
    X(FrequencyMonthly, 302)                       \
    X(FrequencyWeekly, 303)                        \
    X(FrequencyDaily, 304)                         \
    X(FrequencyHourly, 305)                        \
    X(Frequency30Min, 306)                         \
    X(Frequency15Min, 307)                         \
    X(Frequency10Min, 308)                         \
    X(Frequency5Min, 309)                          \
    X(PositionCustom, 310)                         \
    X(PositionBestFit, 311)                        \
    X(PositionStretch, 312)                        \
    X(PositionFitWidth, 313)                       \
    X(PositionFitHeight, 314)                      \
    X(PositionCenter, 315)                         \
    X(PositionTile, 316)                           \
    X(PositionColorOnly, 317)                      \
    X(ChangeSettingsForMonitor, 318)               \
    X(CheckAll, 319)                               \
    X(UncheckAll, 320)                             \
    X(ReplaceWallpaper, 321)                       \
    X(RandomOrder, 322)                            \
    X(ImagePosition, 323)                          \
    X(UseMyOwnImages, 324)                         \
    X(ThumbnailsSmall, 325)                        \
    X(ThumbnailsMedium, 326)                       \
    X(ThumbnailsLarge, 327)                        \
    X(ImagesPage, 328)                             \
    X(MonitorLine, 329)                            \
    /* Layout and style page */                    \
    X(LayoutPage, 330)                             \
    X(CalendarBaseFont, 331)                       \
    X(DefaultCharset, 332)                         \
    X(Bold, 333)                                   \
    X(Italic, 334)                                 \
    X(SetLeading, 335)                             \
    X(LeadingVeryTight, 336)                       \
    X(LeadingTight, 337)                           \
    X(LeadingNormal, 338)                          \
    X(LeadingLoose, 339)                           \
    X(LeadingVeryLoose, 340)                       \
    X(MonthNameVisibility, 341)                    \
    X(BackgroundTransparency, 342)                 \
    X(NotesTransparency, 343)                      \
    X(EditCalendarColors, 344)                     \
    X(CalendarColors, 345)                         \
    X(UseDefaultColors, 346)                       \
    /* Options page */                             \
    X(OptionsPage, 350)                            \
    X(IconTransparency, 351)                       \
    X(IconSize, 352)                               \
    X(IconSizeLarge, 353)                          \
    X(IconSizeMedium, 354)                         \
    X(IconSizeSmall, 355)                          \
    X(DesktopControls, 356)                        \
    X(ShowOnDesktop, 357)                          \
    X(HotKey, 358)                                 \
    X(OtherSettings, 359)                          \
    X(EditionsPage, 360)                           \
    X(HolidaysPage, 361)                           \
    X(DesignCaption, 362)                          \
    X(DesignKeptNote, 363)                         \
    X(NoPacksInstalled, 364)                       \
    X(ColorBackground, 365)                        \
    X(ColorDays, 366)                              \
    X(ColorSaturdays, 367)                         \
    X(ColorSundays, 368)                           \
    X(ColorHolidays, 369)                          \
    X(ColorToday, 370)                             \
    X(ColorDayShadow, 371)                         \
    X(ColorGrid, 372)                              \
    X(ColorSaturdayBackground, 373)                \
    X(ColorSundayBackground, 374)                  \
    X(ColorHolidayBackground, 375)                 \
    X(ImagesHint, 376)                             \
    X(FrequencyHint, 377)                          \
    X(LayoutHint, 378)                             \
    X(ContrastHint, 379)                           \
    X(TransparencyHint, 380)                       \
    X(NotesTransparencyHint, 381)                  \
    X(IconTransparencyHint, 382)                   \
    X(HotKeyHint, 383)                             \
    X(MyImagesHint, 384)                           \
    X(ExpandPackHint, 385)                         \
    X(PhotoInfoButton, 386)                        \
    X(PrintPhotoButton, 387)                       \
    X(DeletePackButton, 388)                       \
    X(SelectedPhoto, 389)                          \
    X(CalendarScript, 390)                         \
    X(CalendarScriptHint, 391)                     \
    /* Messages */                                 \
    X(AlreadyRunning, 400)                         \
    X(DataFolderUnusable, 401)                     \
    X(FileUnreadable, 402)                         \
    X(DeleteQuestion, 403)                         \
    X(SaveChangesQuestion, 404)                    \
    X(PrintError, 405)                             \
    X(SaveFailed, 406)                             \
    X(OutsideTextLine, 407)                        \
    X(OutsideChange, 408)                          \
    X(ExitRefused, 409)                            \
    X(RecoveryQuestion, 410)                       \
    X(PutBack, 411)                                \
    X(Later, 412)                                  \
    X(TextBeforeRecovery, 413)                     \
    X(SettingsNotSaved, 414)                       \
    /* Days */                                     \
    X(Today, 500)                                  \
    X(Monday, 501)                                 \
    X(Tuesday, 502)                                \
    X(Wednesday, 503)                              \
    X(Thursday, 504)                               \
    X(Friday, 505)                                 \
    X(Saturday, 506)                               \
    X(Sunday, 507)                                 \
    /* Repetition of events and holidays */        \
    X(RepeatOneTime, 510)                          \
    X(RepeatHourly, 511)                           \
    X(RepeatDaily, 512)                            \
    X(RepeatWeekly, 513)                           \
    X(RepeatMonthly, 514)                          \
    X(RepeatYearly, 515)                           \
    X(RepeatUntil, 516)                            \
    X(RepeatAt, 517)                               \
    X(RepeatEnd, 518)                              \
    X(RepeatFirst, 519)                            \
    X(RepeatSecond, 520)                           \
    X(RepeatThird, 521)                            \
    X(RepeatFourth, 522)                           \
    X(RepeatLast, 523)                             \
    X(RepeatLastDayOfMonth, 524)                   \
    X(RepeatEvery, 525)                            \
    X(RepeatHours, 526)                            \
    X(RepeatDays, 527)                             \
    X(RepeatWeeks, 528)                            \
    X(RepeatMonths, 529)                           \
    X(RepeatStart, 530)                            \
    X(RepeatPage, 531)                             \
    /* Calendar data */                            \
    X(TabQuickNotes, 600)                          \
    X(TabJournals, 601)                            \
    X(TabEvents, 602)                              \
    X(TabHolidays, 603)                            \
    X(EventAnniversary, 610)                       \
    X(EventAppointment, 611)                       \
    X(EventBirthday, 612)                          \
    X(EventBusiness, 613)                          \
    X(EventMeeting, 614)                           \
    X(EventPersonal, 615)                          \
    X(EventTravel, 616)                            \
    X(HolidayBank, 620)                            \
    X(HolidayMemorial, 621)                        \
    X(HolidayObservance, 622)                      \
    X(HolidayPublic, 623)                          \
    X(HolidayReligious, 624)                       \
    X(HolidaySchool, 625)                          \
    X(NewHoliday, 630)                             \
    X(ColorTypeDay, 631)                           \
    X(ColorTypeHoliday, 632)                       \
    X(ColorTypeCustom, 633)                        \
    X(QuickNoteWindow, 634)                        \
    X(JournalWindow, 635)                          \
    X(HolidaysWindow, 636)                         \
    X(ChangeIcon, 637)                             \
    X(Category, 638)                               \
    X(Colors, 639)                                 \
    /* Calendar editors */                         \
    X(EditorFont, 640)                             \
    X(EditorSize, 641)                             \
    X(EditorCharset, 642)                          \
    X(EditorCut, 643)                              \
    X(EditorCopy, 644)                             \
    X(EditorPaste, 645)                            \
    X(EditorBold, 646)                             \
    X(EditorItalic, 647)                           \
    X(EditorUnderline, 648)                        \
    X(EditorStrike, 649)                           \
    X(EditorTextColor, 650)                        \
    X(EditorAlignLeft, 651)                        \
    X(EditorAlignCenter, 652)                      \
    X(EditorAlignRight, 653)                       \
    X(EditorBullets, 654)                          \
    X(EditorInsertPicture, 655)                    \
    X(EditorText, 656)                             \
    X(Summary, 657)                                \
    X(PictureLabel, 658)                           \
    X(ColorType, 659)                              \
    X(Background, 660)                             \
    X(DayCellColors, 661)                          \
    X(Pages, 662)                                  \
    X(CalendarDay, 663)                            \
    X(CharsetWestern, 670)                         \
    X(CharsetCentralEuropean, 671)                 \
    X(CharsetCyrillic, 672)                        \
    X(CharsetGreek, 673)                           \
    X(CharsetTurkish, 674)                         \
    X(CharsetHebrew, 675)                          \
    X(CharsetArabic, 676)                          \
    X(CharsetBaltic, 677)                          \
    X(CharsetVietnamese, 678)                      \
    X(CharsetThai, 679)                            \
    X(PictureFiles, 680)                           \
    X(ChoosePicture, 681)                          \
    X(NoPicture, 682)                              \
    /* Slide show and printing */                  \
    X(SlideShowCaption, 700)                       \
    X(ChangeImageEvery, 701)                       \
    X(Seconds, 702)                                \
    X(SaveAndStartSlideShow, 703)                  \
    X(PrintCaption, 710)                           \
    X(Transparency, 711)                           \
    X(PrintFont, 712)                              \
    X(PrintColors, 713)                            \
    X(Month, 714)                                  \
    X(Year, 715)                                   \
    X(PrintTemplates, 716)                         \
    /* Downloads */                                \
    X(NetStarting, 800)                            \
    X(NetConnecting, 801)                          \
    X(NetDownloading, 802)                         \
    X(NetProgress, 803)                            \
    X(NetSpeed, 804)                               \
    X(NetTimeLeft, 805)                            \
    X(NetSummary, 806)                             \
    X(NetComplete, 807)                            \
    X(NetCloseWhenDone, 808)                       \
    X(NetWriteError, 809)                          \
    X(NetFailed, 810)                              \
    X(NetBusy, 811)                                \
    X(NetUnavailable, 812)                         \
    X(NetBadAnswer, 813)                           \
    X(NetServerRefused, 814)                       \
    X(NetOpenFile, 815)                            \
    /* Content catalogue */                        \
    X(CatalogueCaption, 850)                       \
    X(EditionsCaption, 851)                        \
    X(CatalogueNewContent, 852)                    \
    X(CatalogueDownload, 853)                      \
    X(CatalogueMarkAll, 854)                       \
    X(CatalogueUnmarkAll, 855)                     \
    X(CatalogueShowHidden, 856)                    \
    X(CatalogueHiddenItems, 857)                   \
    X(CatalogueHide, 858)                          \
    X(CatalogueNothingNew, 859)                    \
    X(ContentServer, 860)                          \
    X(ContentServerHint, 861)                      \
    X(CheckNowButton, 862)                         \
    X(CheckNowHint, 863)                           \
    X(AskingServer, 864)                           \
    X(NoContentServer, 865)                        \
    X(PackInstalled, 866)                          \
    X(DownloadHint, 867)                           \
    X(SubscribeEdition, 868)                       \
    X(SubscribeHint, 869)                          \
    X(NoEditionsStored, 870)                       \
    X(CatalogueListed, 871)                        \
    X(NotAServer, 872)                             \
    X(OpenLinkHint, 873)                           \
    X(Downloading, 874)                            \
    X(CatalogueAskHint, 875)                       \
    /* Captions of the layouts */                  \
    X(LayoutOneMonth, 910)                         \
    X(LayoutMonths, 911)                           \
    X(LayoutTopLeft, 912)                          \
    X(LayoutTopRight, 913)                         \
    X(LayoutBottomLeft, 914)                       \
    X(LayoutBottomRight, 915)                      \
    X(LayoutAlongTop, 916)                         \
    X(LayoutAlongBottom, 917)                      \
    X(LayoutAlongLeft, 918)                        \
    X(LayoutAlongRight, 919)                       \
    X(LayoutMiddle, 920)                           \
    X(LayoutLarge, 921)                            \
    X(LayoutBold, 922)                             \
    X(LayoutDayNames, 923)                         \
    X(LayoutWithJournal, 924)                      \
    X(LayoutWithNotes, 925)                        \
    /* The date formats dialog */                  \
    X(FormatsTitle, 930)                           \
    X(FormatsLanguage, 931)                        \
    X(FormatsFirstDay, 932)                        \
    X(FormatsShortDate, 933)                       \
    X(FormatsLongDate, 934)                        \
    X(FormatsSample, 935)                          \
    X(FormatsSystem, 936)                          \
    X(FormatsHint, 937)                            \
    X(FormatsLanguageHint, 938)                    \
    X(FormatsOwn, 939)                             \
    /* Import of the previous generation's data */ \
    X(ImportQuestion, 900)                         \
    X(Importing, 901)

namespace txt {
// The enum has no name and uint32_t as its type, so its members are written as txt::Ok (value 10)
// and pass to TXLg::Text(uint32_t) without a cast. Two entries sharing one number would still
// compile, but both names would then fetch the same text.
enum : uint32_t {
// X(Ok, 10) expands to "Ok = 10,". A comma after the last enumerator is allowed, and the helper
// macro is undefined straight after its use so that kAll can define its own.
#define VX_TEXT_ENUM(name, number) name = number,
    // The whole list expands here, in list order, into one enumerator per entry.
    VX_TEXTS(VX_TEXT_ENUM)
#undef VX_TEXT_ENUM
};

// Every number, in the order above.
inline constexpr uint32_t kAll[] = {
#define VX_TEXT_NUMBER(name, number) number,
    VX_TEXTS(VX_TEXT_NUMBER)
#undef VX_TEXT_NUMBER
};
}  // namespace txt

}  // namespace vx
