/*
 * Names the keys that screens pass to VELSkin's colour, font and picture lookups. Each constant's
 * value is the name of an entry in the default skin's tables, and many colour and font constants
 * point to the same entry. The picture constants, and the map colour constants, are used directly
 * as keys in VELDefaultSkin's tables, so their strings need to match only themselves. The other
 * strings must match the constructor's literals exactly; otherwise colorWithKey and fontWithKey
 * give none and imageWithKey gives a null image. Because the constants are inline variables, there
 * is one object per program however many files include this header.
 */
#pragma once

#include <QString>

// The theme's keys. Several constants share one entry, so that a role's look follows one
// table entry (every white text, for example).

// Colours.
inline const QString kColorClearKey = QStringLiteral("ColorClearKey");
// Black at alpha 0.2, about 51 out of 255.
inline const QString kColorShadowKey = QStringLiteral("ColorShadowKey");
// All six white roles resolve to rgba(255, 255, 255, 1). To recolour one role alone, point its
// constant at a new entry and add that entry to VELDefaultSkin's colour table.
inline const QString kColorButtonTextKey = QStringLiteral("ColorWhiteKey");
inline const QString kColorNavMsgButtonTextKey = QStringLiteral("ColorWhiteKey");
inline const QString kColorEventDetailButtonBarTextKey = QStringLiteral("ColorWhiteKey");
inline const QString kColorBGEventCenterCellKey = QStringLiteral("ColorWhiteKey");
inline const QString kColorTicketNumberTextKey = QStringLiteral("ColorWhiteKey");
inline const QString kColorSettingAuthStatusKey = QStringLiteral("ColorWhiteKey");
// Opaque black, rgba(0, 0, 0, 1), shared by seven roles.
inline const QString kColorEventDetailTitleKey = QStringLiteral("ColorBlackKey");
inline const QString kColorCalendarTitleKey = QStringLiteral("ColorBlackKey");
inline const QString kColorEventExpiredTipKey = QStringLiteral("ColorBlackKey");
inline const QString kColorCategoryTitleKey = QStringLiteral("ColorBlackKey");
inline const QString kColorNotificationTextKey = QStringLiteral("ColorBlackKey");
inline const QString kColorTicketButtonKey = QStringLiteral("ColorBlackKey");
inline const QString kColorLogoutButtonTextKey = QStringLiteral("ColorBlackKey");
// The greys are named after their channel value: this one gives rgba(34, 34, 34, 1), and the entry
// at 51 gives rgba(51, 51, 51, 1).
inline const QString kColorShareTitleKey = QStringLiteral("ColorGray_34_Key");
inline const QString kColorSettingsVersionKey = QStringLiteral("ColorGray_34_Key");
inline const QString kColorBGEventButtonBarKey = QStringLiteral("ColorGray_51_Key");
inline const QString kColorEventCellTitleKey = QStringLiteral("ColorGray_51_Key");
inline const QString kColorNoDataTipKey = QStringLiteral("ColorGray_70_Key");
inline const QString kColorEventButtonBarSeparatorKey = QStringLiteral("ColorGray_70_Key");
inline const QString kColorGreyRefreshLabelKey = QStringLiteral("ColorGray_70_Key");
// These keep the table's lowercase "_key" ending and the "Grey" spelling. For example,
// kColorPostCountTextKey gives "ColorGrey_102_key", which gives rgba(102, 102, 102, 1).
// Normalising the spelling on one side only makes the lookup return none.
inline const QString kColorPostCountTextKey = QStringLiteral("ColorGrey_102_key");
inline const QString kColorInviteButtonTextKey = QStringLiteral("ColorGrey_102_key");
inline const QString kColorSettingUnAuthStatusKey = QStringLiteral("ColorGrey_102_key");
inline const QString kColorEventDetailContentKey = QStringLiteral("ColorGrey_111_key");
inline const QString kColorEventCellSecondTitleKey = QStringLiteral("ColorGrey_111_key");
inline const QString kColorExpiredCalendarMonthKey = QStringLiteral("ColorGrey_111_key");
inline const QString kColorTicketNumberPastKey = QStringLiteral("ColorGray_170_Key");
inline const QString kColorDesactiveTicketButtonKey = QStringLiteral("ColorGray_170_Key");
inline const QString kColorShareTextKey = QStringLiteral("ColorGray_170_Key");
// Six roles share "ColorGray_238_key", which gives rgba(238, 238, 238, 1); here the lowercase
// ending goes with the "Gray" spelling.
inline const QString kColorEventSeparatorKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorBGMapHeaderKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorBGPostCountKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorBGInvitedPersonViewKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorAvatarBorderKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorBGSettingUnAuthStatusKey = QStringLiteral("ColorGray_238_key");
inline const QString kColorBGDefaultViewKey = QStringLiteral("ColorGray_243_Key");
inline const QString kColorExpiredCalendarDayKey = QStringLiteral("ColorGray_243_Key");
// This resolves to rgba(200, 95, 75, 1), which kColorCurrentPageIndicatorKey below also uses.
inline const QString kColorHighlightKey = QStringLiteral("ColorHighlightKey");
// The value is spelled "HightLight", which matches the table entry rgba(170, 170, 170, 0.8). The
// constant's name is spelled differently, so searching by name alone will not find the entry.
inline const QString kColorDefaultHighLightKey = QStringLiteral("ColorDefaultHightLightKey");
inline const QString kColorEventHotCountKey = QStringLiteral("ColorEventHotCountKey");
inline const QString kColorBGCalendarViewKey = QStringLiteral("ColorBGCalendarViewKey");
inline const QString kColorCalendarDayKey = QStringLiteral("ColorCalendarDayKey");
inline const QString kColorCalendarMonthKey = QStringLiteral("ColorCalendarMonthKey");
// Unlike its neighbours, the value keeps a leading "k", and the table entry is written the same
// way; it gives rgba(146, 174, 102, 1).
inline const QString kColorTicketNumberKey = QStringLiteral("kColorTicketNumberKey");
inline const QString kColorBGEventCellKey = QStringLiteral("ColorBGEventCellKey");
// This also carries the leading "k" in both places and gives rgba(85, 160, 105, 1).
inline const QString kColorBGSettingAuthStatusKey = QStringLiteral("kColorBGSettingAuthStatusKey");
// The carousel's page dots, on the default background (3:1 at least).
inline const QString kColorPageIndicatorKey = QStringLiteral("ColorGrey_111_key");
inline const QString kColorCurrentPageIndicatorKey = QStringLiteral("ColorHighlightKey");
// The loading overlay: an opaque panel, so that nothing under it shows through its text.
inline const QString kColorBGLoadingOverlayKey = QStringLiteral("ColorGray_51_Key");
inline const QString kColorLoadingOverlayTextKey = QStringLiteral("ColorWhiteKey");
// The event map: the land under tiles still on their way, the user's dot and the circle of
// its accuracy.
inline const QString kColorMapLandKey = QStringLiteral("ColorMapLandKey");
inline const QString kColorMapUserKey = QStringLiteral("ColorMapUserKey");
// The accuracy circle uses the same blue, 51, 128, 255, filled at alpha 0.15 with a border at
// alpha 0.5. The user's dot is an opaque rgba(47, 123, 245, 1).
inline const QString kColorMapUserAccuracyKey = QStringLiteral("ColorMapUserAccuracyKey");
inline const QString kColorMapUserAccuracyBorderKey
        = QStringLiteral("ColorMapUserAccuracyBorderKey");

// Fonts.
inline const QString kFontHotEventCategoryKey = QStringLiteral("FontVerySmallKey");
inline const QString kFontEventCellSmallTitleKey = QStringLiteral("FontVerySmallKey");
inline const QString kFontPullRefrehTipKey = QStringLiteral("FontVerySmallKey");
// "Helvetica-Bold" contains "Bold", so this face is the 10-pixel Helvetica set to bold.
inline const QString kFontEventExpriedTipKey = QStringLiteral("FontVerySmallBoldKey");
// Eight roles share the regular 12-pixel Helvetica; changing FontSmallKey's entry resizes them all
// together.
inline const QString kFontEventDetailTextKey = QStringLiteral("FontSmallKey");
inline const QString kFontEventCellHeaderKey = QStringLiteral("FontSmallKey");
inline const QString kFontEventCellContentKey = QStringLiteral("FontSmallKey");
inline const QString kFontCalendarButtonTextKey = QStringLiteral("FontSmallKey");
inline const QString kFontToolbarTextKey = QStringLiteral("FontSmallKey");
inline const QString kFontShareTextKey = QStringLiteral("FontSmallKey");
inline const QString kFontPostCountTextKey = QStringLiteral("FontSmallKey");
inline const QString kFontSettingAuthStatusKey = QStringLiteral("FontSmallKey");
// The bold 12-pixel face.
inline const QString kFontEventButtonTextKey = QStringLiteral("FontSmallBoldKey");
inline const QString kFontShareTitleKey = QStringLiteral("FontSmallBoldKey");
// The regular 14-pixel face, shared by seven roles.
inline const QString kFontNoDataTipTextKey = QStringLiteral("FontNormalKey");
inline const QString kFontEventDetailSubTitleKey = QStringLiteral("FontNormalKey");
inline const QString kFontNotificationTextKey = QStringLiteral("FontNormalKey");
inline const QString kFontPostTextKey = QStringLiteral("FontNormalKey");
inline const QString kFontLoginTextKey = QStringLiteral("FontNormalKey");
inline const QString kFontSettingsTextKey = QStringLiteral("FontNormalKey");
inline const QString kFontAboutAppCellSubTitleKey = QStringLiteral("FontNormalKey");
// The bold 14-pixel face.
inline const QString kFontButtonTextKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontNavButtonTextKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontEventCellTitleKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontEventCellParticipateDateTextKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontInviteButtonKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontSettingsTitleKey = QStringLiteral("FontNormalBoldKey");
inline const QString kFontSettingsVersionKey = QStringLiteral("FontNormalBoldKey");
// The only role using the regular 16-pixel face.
inline const QString kFontTicketContentKey = QStringLiteral("FontNormalLargeKey");
// Seven roles share the bold 17-pixel face.
inline const QString kFontPickerTextKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontEventDetailTitleKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontCalendarTitleKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontTicketNumberKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontTicketButtonKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontCityCellNameKey = QStringLiteral("FontLargeBoldKey");
inline const QString kFontAboutAppHeaderTitleKey = QStringLiteral("FontLargeBoldKey");
// The largest face, bold at 20 pixels, used here by the navigation title alone.
inline const QString kFontNavTitleKey = QStringLiteral("FontMostLargeBoldKey");
// "HelveticaNeue-CondensedBold" selects family "Helvetica Neue", bold and condensed. This one is
// 10 pixels; the two below are 14 and 16.
inline const QString kFontEventCellParticipateDateYearKey
        = QStringLiteral("FontNeueVerySmallBoldKey");
inline const QString kFontEventCellCountKey = QStringLiteral("FontNeueNormalBoldKey");
inline const QString kFontEventDetailCountKey = QStringLiteral("FontNeueLargeBoldKey");
// This shares the 16-pixel condensed bold entry with kFontEventDetailCountKey.
inline const QString kFontEventCellParticipateDateDayKey = QStringLiteral("FontNeueLargeBoldKey");

// Pictures.
inline const QString kImageNoDataErrorKey = QStringLiteral("ImageNoDataErrorKey");
// The square and huge variants name different files, so each is drawn and cached on its own.
inline const QString kImageHolderKey = QStringLiteral("ImageHolderKey");
inline const QString kImageHolderSquareKey = QStringLiteral("ImageHolderSquareKey");
inline const QString kImageHolderHugeKey = QStringLiteral("ImageHolderHugeKey");
inline const QString kImageListViewFooterKey = QStringLiteral("ImageListViewFooterKey");
inline const QString kImageBGLoadResultKey = QStringLiteral("ImageBGLoadResultKey");
inline const QString kImageListSeparatorKey = QStringLiteral("ImageListSeparatorKey");
inline const QString kImageBGHotEventKey = QStringLiteral("ImageBGHotEventKey");
inline const QString kImageZoomIconKey = QStringLiteral("ImageZoomIconKey");
inline const QString kImageExpiredTipKey = QStringLiteral("ImageExpiredTipKey");
inline const QString kImageTimeIconKey = QStringLiteral("ImageTimeIconKey");
inline const QString kImageAddressIconKey = QStringLiteral("ImageAddressIconKey");
inline const QString kImageCategoryIconKey = QStringLiteral("ImageCategoryIconKey");
inline const QString kImageTimeDetailIconKey = QStringLiteral("ImageTimeDetailIconKey");
inline const QString kImageAddressDetailIconKey = QStringLiteral("ImageAddressDetailIconKey");
inline const QString kImageSponsorDetailIconKey = QStringLiteral("ImageSponsorDetailIconKey");
inline const QString kImageCategoryDetailIconKey = QStringLiteral("ImageCategoryDetailIconKey");
inline const QString kImageArrowGreyKey = QStringLiteral("ImageArrowGreyKey");
inline const QString kImageBGEventFontGalleryKey = QStringLiteral("ImageBGEventFontGalleryKey");
inline const QString kImageCheckActivatedIconKey = QStringLiteral("ImageCheckActivatedIconKey");
inline const QString kImageBGEventButtonKey = QStringLiteral("ImageBGEventButtonKey");
inline const QString kImageWishIconKey = QStringLiteral("ImageWishIconKey");
inline const QString kImageWishActivatedIconKey = QStringLiteral("ImageWishActivatedIconKey");
inline const QString kImageParticipateIconKey = QStringLiteral("ImageParticipateIconKey");
inline const QString kImageParticipateActivatedIconKey
        = QStringLiteral("ImageParticipateActivatedIconKey");
inline const QString kImageEventBigImageMaskKey = QStringLiteral("ImageEventBigImageMaskKey");
inline const QString kImageEventWishedStampKey = QStringLiteral("ImageEventWishedStampKey");
inline const QString kImageEventParticipatedStampKey
        = QStringLiteral("ImageEventParticipatedStampKey");
inline const QString kImageBGAddpicButtonKey = QStringLiteral("ImageBGAddpicButtonKey");
inline const QString kImageBGMapButtonKey = QStringLiteral("ImageBGMapButtonKey");
inline const QString kImageEventOverKey = QStringLiteral("ImageEventOverKey");
inline const QString kImageCalendarArrowKey = QStringLiteral("ImageCalendarArrowKey");
inline const QString kImageButtonCancelKey = QStringLiteral("ImageButtonCancelKey");
inline const QString kImageCheckActiviatedKey = QStringLiteral("ImageCheckActiviatedKey");
inline const QString kImageCheckDisableKey = QStringLiteral("ImageCheckDisableKey");
inline const QString kImageShareSinaActiviatedKey = QStringLiteral("ImageShareSinaActiviatedKey");
inline const QString kImageShareSinaDisableKey = QStringLiteral("ImageShareSinaDisableKey");
inline const QString kImagePostAlbumDefaultKey = QStringLiteral("ImagePostAlbumDefaultKey");
inline const QString kImageBGPostSmallKey = QStringLiteral("ImageBGPostSmallKey");
inline const QString kImageBGPostLargeKey = QStringLiteral("ImageBGPostLargeKey");
inline const QString kImageBGPostUploadKey = QStringLiteral("ImageBGPostUploadKey");
inline const QString kImageBGInviteButtonKey = QStringLiteral("ImageBGInviteButtonKey");
inline const QString kImageBGEventListKey = QStringLiteral("ImageBGEventListKey");
inline const QString kImageBGBottomEventListKey = QStringLiteral("ImageBGBottomEventListKey");
// Gives "btn_sc.png", the same file as kImageBGFollowButtonKey. The two share one cached image,
// and preparing both starts a single job.
inline const QString kImageBGButtonSCKey = QStringLiteral("ImageBGButtonSCKey");
inline const QString kImageEventParticipateDateKey = QStringLiteral("ImageEventParticipateDateKey");
inline const QString kImageEventExpiredParticipateDateKey
        = QStringLiteral("ImageEventExpiredParticipateDateKey");
inline const QString kImageOverEventBarKey = QStringLiteral("ImageOverEventBarKey");
inline const QString kImageBGLogoButtonKey = QStringLiteral("ImageBGLogoButtonKey");
inline const QString kImageBGSettingsKey = QStringLiteral("ImageBGSettingsKey");
inline const QString kImageBGSettingsButtonKey = QStringLiteral("ImageBGSettingsButtonKey");
inline const QString kImageBGSettingsSeparatorKey = QStringLiteral("ImageBGSettingsSeparatorKey");
inline const QString kImageNotiErrorSettingsKey = QStringLiteral("ImageNotiErrorSettingsKey");
// The navigation bar's background and buttons each name their own file in the table, so they are
// drawn and cached separately.
inline const QString kImageBGNavbarKey = QStringLiteral("ImageBGNavbarKey");
inline const QString kImageBGNavbarCityButtonKey = QStringLiteral("ImageBGNavbarCityButtonKey");
inline const QString kImageNavbarArrowKey = QStringLiteral("ImageNavbarArrowKey");
inline const QString kImageNavbarBackButtonKey = QStringLiteral("ImageNavbarBackButtonKey");
inline const QString kImageNavbarCancelButtonKey = QStringLiteral("ImageNavbarCancelButtonKey");
inline const QString kImageNavbarSearchButtonKey = QStringLiteral("ImageNavbarSearchButtonKey");
inline const QString kImageNavbarRefreshButtonKey = QStringLiteral("ImageNavbarRefreshButtonKey");
inline const QString kImageNavbarDirectionButtonKey
        = QStringLiteral("ImageNavbarDirectionButtonKey");
inline const QString kImageNavbarSettingButtonKey = QStringLiteral("ImageNavbarSettingButtonKey");
inline const QString kImageNavbarShareButtonKey = QStringLiteral("ImageNavbarShareButtonKey");
inline const QString kImageNavbarPostButtonKey = QStringLiteral("ImageNavbarPostButtonKey");
inline const QString kImageSegmentedDiverKey = QStringLiteral("ImageSegmentedDiverKey");
// The segmented control has separate default and pressed pictures for its left, center and right
// parts; the left pair uses the keys without a position in their names.
inline const QString kImageSegmentedButtonKey = QStringLiteral("ImageSegmentedButtonKey");
inline const QString kImageSegmentedButtonPressKey = QStringLiteral("ImageSegmentedButtonPressKey");
inline const QString kImageSegmentedButtonCenterKey
        = QStringLiteral("ImageSegmentedButtonCenterKey");
inline const QString kImageSegmentedButtonCenterPressKey
        = QStringLiteral("ImageSegmentedButtonCenterPressKey");
inline const QString kImageSegmentedButtonRightKey = QStringLiteral("ImageSegmentedButtonRightKey");
inline const QString kImageSegmentedButtonRightPressKey
        = QStringLiteral("ImageSegmentedButtonRightPressKey");
inline const QString kImagePicholderProfileKey = QStringLiteral("ImagePicholderProfileKey");
// Resolves to "btn_sc.png", as kImageBGButtonSCKey does, so clearing or drawing one affects the
// other.
inline const QString kImageBGFollowButtonKey = QStringLiteral("ImageBGFollowButtonKey");
inline const QString kImageBGUnfollowButtonKey = QStringLiteral("ImageBGUnfollowButtonKey");
inline const QString kImageInviteFollowingSeparatorKey
        = QStringLiteral("ImageInviteFollowingSeparatorKey");
inline const QString kImageBGFollowingButtonKey = QStringLiteral("ImageBGFollowingButtonKey");
inline const QString kImageBGFollowingSelectedButtonKey
        = QStringLiteral("ImageBGFollowingSelectedButtonKey");
// The three tab icons are kept like any other picture, so prepareImages can draw them ahead of
// first use.
inline const QString kImageTabbarHotKey = QStringLiteral("ImageTabbarHotKey");
inline const QString kImageTabbarCategoryKey = QStringLiteral("ImageTabbarCategoryKey");
inline const QString kImageTabbarMyEventKey = QStringLiteral("ImageTabbarMyEventKey");
// The picture on screen while the application starts.
inline const QString kImageLaunchKey = QStringLiteral("ImageLaunchKey");
// Named by the photo picker, but the theme has no picture for it.
inline const QString kImagePostAlbumActiviatedKey = QStringLiteral("ImagePostAlbumActiviatedKey");
