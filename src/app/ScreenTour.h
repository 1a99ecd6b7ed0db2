#pragma once

#include <QString>

class AppDelegate;
class QQuickWindow;

// The application's own tours of its screens: pictures for review, and a smoke run.
namespace ScreenTour {

// Saves one picture per screen into the directory (the splash, each tab, the city chooser, then
// the login screen with its e-mail suggestions open, the mail and text-message composers), each
// once its screen has settled, then quits.
void takeScreenshots(QQuickWindow *window, AppDelegate *delegate, const QString &directory);

// Puts every view of the window on screen once: the hot events, the city chooser's list, a pushed
// screen with its overlay, banner and empty-list tip, the composers, the login screen and an alert.
void showEveryView(AppDelegate *delegate);

} // namespace ScreenTour
