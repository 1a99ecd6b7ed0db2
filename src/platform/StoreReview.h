#pragma once

#include <QString>

// The application's page in the desktop's software centre, where users review it.
namespace StoreReview {

// The application's AppStream id (its metainfo file is named after it).
QString appId();
// Opens the page ("appstream://" and the id); false when no software centre takes it.
bool open();

} // namespace StoreReview
