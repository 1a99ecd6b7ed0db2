/*
 * Drives the application through its screens in two ways. takeScreenshots walks a fixed, ordered
 * list of named screens: it brings each one up, waits until it settles, saves the window as
 * NAME.png in the given directory, and finally exits. showEveryView pushes and presents every kind
 * of screen at once, mostly on the first tab, so that each view gets built. Most screenshot steps
 * act on what the previous step left on a tab's navigation stack or as a modal, so their order
 * matters. The tour's progress lives in shared pointers captured by a timer callback that
 * reschedules itself every 100 ms.
 */
#include "ScreenTour.h"

#include "AppDelegate.h"
#include "account/AboutController.h"
#include "account/AuthenController.h"
#include "account/FeedbackController.h"
#include "account/LoginController.h"
#include "account/NotificationFrequencyController.h"
#include "account/SettingsController.h"
#include "advertising/VELAdvertiseCenter.h"
#include "advertising/VELSplashProvider.h"
#include "api/VELEvent.h"
#include "discovery/EventBrowseController.h"
#include "discovery/EventSearchController.h"
#include "discovery/HotEventsController.h"
#include "discovery/MapController.h"
#include "discovery/VELDateUtils.h"
#include "discovery/VELLocationUtil.h"
#include "event/EventController.h"
#include "event/MyEventsController.h"
#include "event/PhotoPostController.h"
#include "event/TicketController.h"
#include "platform/LocalizedStrings.h"
#include "share/AddUsersController.h"
#include "share/SharePostController.h"
#include "shell/EVControllerFactory.h"
#include "shell/MailComposerController.h"
#include "shell/NoDataTipView.h"
#include "shell/SMSComposerController.h"
#include "shell/SystemAppLauncher.h"
#include "shell/TabBarController.h"
#include "shell/VELPhotoBrowser.h"
#include "storage/MapTiles.h"
#include "storage/VELImageLoader.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

// Whether the window has settled: nothing loading on the visible screen, no picture on its way,
// and the last picture faded in.
namespace {

// With nothing visible, only the image count matters. Pending images are counted across the whole
// shared loader, not just the visible screen.
bool settled(TabBarController *tabs)
{
    const EVBaseViewController *visible = tabs->visibleController();
    return (!visible || visible->overlayState() != EVBaseViewController::OverlayState::Loading)
            && VELImageLoader::sharedInstance().pendingCount() == 0;
}

// An invitation to an event as the event screen writes it.
MailComposerController *sampleMail()
{
    return SystemAppLauncher::launchMailComposerWithReceiver(
            QString(), QStringLiteral("活动邀请"),
            QStringLiteral("Lunaro：“周末音乐节”\n时间：周六 20:00\n地址：中山公园\n\n"
                           "网址：https://m.velari.com/event/1\n\n一起去吧"),
            nullptr);
}

SMSComposerController *sampleTextMessage()
{
    return SystemAppLauncher::launchSMSComposerWithBody(
            QStringLiteral("Lunaro：“周末音乐节”\n时间：周六 20:00\n地址：中山公园\n一起去吧"),
            nullptr);
}

// An event with everything the event screen shows, as the service sends one.
VELEventPtr sampleEvent()
{
    // Built by parsing JSON text, so the event goes through the same object parsing as service
    // data. Its content carries a line break and a link.
    return VELEvent::objectWithString(QStringLiteral(
            R"({"id":"self-test","title":"周末音乐节","begin_time":"2026-12-19 20:00:00",)"
            R"("end_time":"2026-12-19 22:00:00","address":"中山公园音乐广场","geo":"31.22 121.42",)"
            R"("owner":{"name":"Velari"},"category":"music",)"
            R"("content":"第一行\n第二行 <a href=\"https://example.com/\">链接</a>"})"));
}

// A picture as a phone's camera gives one: wider than the upload allows.
QImage samplePicture()
{
    // A gradient sky, a disc and a dark band give the 1200×900 picture visible content, so scaling
    // and cropping on the upload screen show up in the capture.
    QImage picture(1200, 900, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 900);
    sky.setColorAt(0, QColor(24, 32, 72));
    sky.setColorAt(1, QColor(196, 92, 60));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(250, 220, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(600, 520), 160, 160);
    painter.fillRect(QRect(0, 700, 1200, 200), QColor(20, 20, 28));
    return picture;
}

// The hot tab back at its root, and its first event (none until the carousel has loaded).
VELEventPtr firstHotEvent(NavigationController *hotTab)
{
    // Popped without animation first, so later pushes start from the root and the root's data
    // source is the one read.
    hotTab->popToRoot(false);
    auto *hot = qobject_cast<HotEventsController *>(hotTab->rootController());
    // A root of another type yields an empty list, and so a null event.
    const QList<VELEventPtr> events = hot ? hot->dataSource()->dataArray() : QList<VELEventPtr>();
    return events.isEmpty() ? VELEventPtr() : events.first();
}

} // namespace

void ScreenTour::takeScreenshots(QQuickWindow *window, AppDelegate *delegate,
                                 const QString &directory)
{
    // mkpath creates any missing parent directories too.
    QDir().mkpath(directory);
    TabBarController *tabs = delegate->tabBarController();
    // A screen's name, what brings it up, and (beyond the common rule) when it is ready.
    struct Screen
    {
        QString name;
        std::function<void()> show;
        // Left empty, only settled() decides readiness.
        std::function<bool()> ready = {};
    };
    QList<Screen> screens;
    // The start-up advertisement, once one is stored (a first start stores them).
    screens.append({ QStringLiteral("splash"), [] {} });
    // One tab-N step per tab, each only selecting it. With three tabs these are tab-0, tab-1 and
    // tab-2.
    for (int tab = 0; tab < int(tabs->viewControllers().size()); ++tab)
        screens.append({ QStringLiteral("tab-%1").arg(tab),
                         [tabs, tab] { tabs->setSelectedIndex(tab); } });
    // The browse tab's events, then its filter wheels.
    // (The my-events tab asked for a login, nobody being logged in: that screen goes first.)
    screens.append({ QStringLiteral("browse"), [tabs] {
                        // Index 1 is the browse tab throughout. Only one modal is dismissed here:
                        // the one left by the tab steps.
                        tabs->setSelectedIndex(1);
                        if (tabs->modalController())
                            tabs->dismissModal();
                    } });
    screens.append({ QStringLiteral("picker"), [tabs] {
                        // Each step looks the browse controller up again. When the cast fails, the
                        // step does nothing and the capture shows whatever is on screen.
                        if (auto *browse = qobject_cast<EventBrowseController *>(
                                    tabs->viewControllers().at(1)->rootController()))
                            browse->launchPicker();
                    } });
    // The search screen in search mode over the stored browse events, then a search's results.
    screens.append({ QStringLiteral("search"), [tabs] {
                        if (auto *browse = qobject_cast<EventBrowseController *>(
                                    tabs->viewControllers().at(1)->rootController())) {
                            // The picker opened by the previous step is cancelled first, so the
                            // search screen opens without it.
                            browse->cancelPicker();
                            browse->goToEventSearchController();
                        }
                    } });
    screens.append({ QStringLiteral("search-results"), [tabs] {
                        // topController, not the root, because the previous step pushed the search
                        // screen over the browse root.
                        if (auto *search = qobject_cast<EventSearchController *>(
                                    tabs->viewControllers().at(1)->topController())) {
                            search->searchController()->setText(QStringLiteral("演出"));
                            search->searchButtonClicked();
                        }
                    } });
    screens.append({ QStringLiteral("city"), [tabs] {
                        // Back to the hot tab, whose root opens the city chooser.
                        tabs->setSelectedIndex(0);
                        if (auto *hot = qobject_cast<HotEventsController *>(
                                    tabs->viewControllers().first()->rootController()))
                            hot->gotoChooseCityController();
                    } });
    // The first card's event, as a tap on it opens it.
    screens.append({ QStringLiteral("detail"), [tabs] {
                        // Pops the city chooser pushed by the previous step before the first card
                        // is touched.
                        tabs->viewControllers().first()->popToRoot(false);
                        if (auto *hot = qobject_cast<HotEventsController *>(
                                    tabs->viewControllers().first()->rootController()))
                            hot->dataSource()->viewDidTouch(nullptr);
                    } });
    // The day calendar of the first hot event over several days (or of the first card's).
    screens.append(
            { QStringLiteral("calendar"), [tabs] {
                 NavigationController *hotTab = tabs->viewControllers().first();
                 auto *hot = qobject_cast<HotEventsController *>(hotTab->rootController());
                 const QList<VELEventPtr> events
                         = hot ? hot->dataSource()->dataArray() : QList<VELEventPtr>();
                 // Looks for an event whose begin and end fall on different days.
                 const auto severalDays
                         = std::find_if(events.begin(), events.end(), [](const VELEventPtr &event) {
                               return !VELDateUtils::isOneDayWithBeginTime(event->beginTime(),
                                                                           event->endTime());
                           });
                 // With no such event nothing is pushed, and the calendar opened is the one of the
                 // event screen the detail step left on top.
                 if (severalDays != events.end()) {
                     hotTab->popToRoot(false);
                     EVBaseViewController *screen
                             = EVControllerFactory::sharedInstance().eventControllerWithEvent(
                                     *severalDays);
                     screen->setHidesBottomBarWhenPushed(true);
                     hotTab->push(screen, false);
                 }
                 // Reached in both cases, and does nothing when the top screen is not an event
                 // screen.
                 if (auto *event = qobject_cast<EventController *>(hotTab->topController()))
                     event->buttonBarView()->calendarView()->display();
             } });
    // The first hot event's map, its tiles from the map's server.
    screens.append(
            { QStringLiteral("map"),
              [tabs] {
                  NavigationController *hotTab = tabs->viewControllers().first();
                  // firstHotEvent pops to the root first, so the map is pushed directly over the
                  // hot list.
                  const VELEventPtr shown = firstHotEvent(hotTab);
                  if (!shown)
                      return;
                  EVBaseViewController *screen
                          = EVControllerFactory::sharedInstance().mapControllerWithEvent(shown);
                  screen->setHidesBottomBarWhenPushed(true);
                  // Once shown, a user a few streets away (the machine's own position
                  // held, and not followed), so that the picture shows the user's dot.
                  auto *map = qobject_cast<MapController *>(screen);
                  QObject::connect(
                          map, &EVBaseViewController::viewVisibleChanged, map, [map, shown] {
                              // Deferred by one turn of the event loop after the visibility
                              // change. Visibility and the map view are re-checked then, since
                              // either may have changed.
                              QTimer::singleShot(0, map, [map, shown] {
                                  if (!map->isViewVisible() || !map->mapView())
                                      return;
                                  VELLocationUtil &location = VELLocationUtil::sharedInstance();
                                  // Live updates and following stop first, so the placed position
                                  // is neither overwritten by the device nor followed by the view.
                                  location.stopUpdatingLocation();
                                  location.stopFollowing();
                                  map->mapView()->updateUserLocation(
                                          { shown->lat() - 0.003, shown->lng() + 0.004 }, 120);
                              });
                          });
                  hotTab->push(screen, false);
              },
              // Every tile of the view drawn, the framing of the event and the user ended.
              [tabs] {
                  auto *map = qobject_cast<MapController *>(
                          tabs->viewControllers().first()->topController());
                  // The tile count comes from the shared loader, so any pending tile delays
                  // readiness, not only this map's.
                  return MapTiles::sharedInstance().loader().pendingCount() == 0 && map
                          && map->mapView() && !map->mapView()->isTransitioning();
              } });
    screens.append({ QStringLiteral("login"), [tabs] {
                        tabs->viewControllers().first()->popToRoot(false);
                        // The login form stays open as a modal. The next step finds it as the
                        // modal's root.
                        LoginController::showModal(tabs, QString(), false)
                                ->accountEdited(QStringLiteral("xiaoming@"));
                    } });
    // The registration page from the service, over the login form.
    screens.append({ QStringLiteral("web"), [tabs] {
                        // With no modal, or a root that is not the login form, the step leaves the
                        // screen as it is.
                        if (NavigationController *modal = tabs->modalController())
                            if (auto *login
                                = qobject_cast<LoginController *>(modal->rootController()))
                                login->userRegister();
                    } });
    // The composers, each alone over the tabs.
    screens.append({ QStringLiteral("mail"), [tabs] {
                        // Repeats until no modal remains, however many the previous steps stacked.
                        while (tabs->modalController())
                            tabs->dismissModal();
                        tabs->presentModal(sampleMail());
                    } });
    screens.append({ QStringLiteral("sms"), [tabs] {
                        // A single dismiss, because the mail composer is the only modal at this
                        // point.
                        tabs->dismissModal();
                        tabs->presentModal(sampleTextMessage());
                    } });
    // The my-events tab of the sample account: logged in through the tab's own login gate.
    const auto myEvents = [tabs] {
        // Index 2 is the my-events tab. A null result makes the steps below do nothing, and their
        // ready checks stay false until the ten-second limit.
        return qobject_cast<MyEventsController *>(tabs->viewControllers().at(2)->rootController());
    };
    screens.append(
            { QStringLiteral("my-events"),
              [tabs] {
                  while (tabs->modalController())
                      tabs->dismissModal();
                  tabs->setSelectedIndex(2);
                  // Selecting the tab raises its login gate as a modal. The sample credentials are
                  // filled in and submitted.
                  if (NavigationController *modal = tabs->modalController())
                      if (auto *login = qobject_cast<LoginController *>(modal->rootController())) {
                          login->setAccount(QStringLiteral("xiaoming@velari.com"));
                          login->setPassword(QStringLiteral("velari2026"));
                          login->login();
                      }
              },
              [tabs, myEvents] {
                  // Ready once the login modal has closed and the my-events screen has no request
                  // running.
                  return !tabs->modalController() && myEvents() && !myEvents()->currentRequest();
              } });
    screens.append({ QStringLiteral("tickets"),
                     [myEvents] {
                         // A touch-down on the Tickets segment switches the list to tickets.
                         if (MyEventsController *screen = myEvents())
                             screen->segmentedControl()->touch(MyEventsController::Tickets,
                                                               VELSegmentedControl::Touch::Down);
                     },
                     [myEvents] { return myEvents() && !myEvents()->currentRequest(); } });
    // The first ticket, then its pass as the wallet's add sheet shows it.
    screens.append({ QStringLiteral("ticket"), [myEvents] {
                        // Selects the first row only when a ticket exists there. Otherwise the
                        // capture shows the list as it is.
                        if (MyEventsController *screen = myEvents())
                            if (screen->ticketsDataSource()->ticketAt(0))
                                screen->ticketsDataSource()->didSelectRow(screen->ticketsListView(),
                                                                          0);
                    } });
    // Acts on the ticket screen the previous step pushed, and is ready only once a modal, the add
    // sheet, is up.
    screens.append({ QStringLiteral("pass"),
                     [tabs] {
                         if (auto *ticket = qobject_cast<TicketController *>(
                                     tabs->viewControllers().at(2)->topController()))
                             ticket->selectRow(TicketController::WalletSection, 0);
                     },
                     [tabs] { return tabs->modalController() != nullptr; } });
    // The photos of the first hot event that has an album, full screen from the first one
    // (offline there is none to open: the step shows what there is).
    auto opening = std::make_shared<bool>(false);
    // `opening` records whether this step pushed an event with an album. When it did not, the
    // ready check passes at once.
    screens.append({ QStringLiteral("gallery"),
                     [tabs, opening] {
                         *opening = false;
                         // The hot tab first: offline the my-events tab asks for its login again
                         // whenever it shows.
                         tabs->setSelectedIndex(0);
                         while (tabs->modalController())
                             tabs->dismissModal();
                         NavigationController *hotTab = tabs->viewControllers().first();
                         hotTab->popToRoot(false);
                         auto *hot = qobject_cast<HotEventsController *>(hotTab->rootController());
                         const QList<VELEventPtr> events
                                 = hot ? hot->dataSource()->dataArray() : QList<VELEventPtr>();
                         const auto withAlbum = std::find_if(events.begin(), events.end(),
                                                             [](const VELEventPtr &event) {
                                                                 return !event->albumId().isEmpty();
                                                             });
                         // No event has an album, so nothing is pushed, `opening` stays false, and
                         // the hot tab's root is captured.
                         if (withAlbum == events.end())
                             return;
                         auto *screen = qobject_cast<EventController *>(
                                 EVControllerFactory::sharedInstance().eventControllerWithEvent(
                                         *withAlbum));
                         if (!screen)
                             return;
                         *opening = true;
                         screen->setHidesBottomBarWhenPushed(true);
                         hotTab->push(screen, false);
                         // The connection is shared with its own lambda so the lambda can
                         // disconnect itself. The gallery opens once, on the first photosChanged.
                         auto opened = std::make_shared<QMetaObject::Connection>();
                         *opened = QObject::connect(screen, &EventController::photosChanged, screen,
                                                    [screen, opened] {
                                                        QObject::disconnect(*opened);
                                                        screen->dataSource()->displayBigGallery(0);
                                                    });
                     },
                     [tabs, opening] {
                         // Ready when nothing was opened, or once the photo browser is the hot
                         // tab's top screen.
                         return !*opening
                                 || qobject_cast<VELPhotoBrowser *>(
                                         tabs->viewControllers().first()->topController());
                     } });
    // The upload screen with a picked picture and a text.
    screens.append({ QStringLiteral("photo-post"), [tabs] {
                        NavigationController *hotTab = tabs->viewControllers().first();
                        // The list is read only for its first event. value(0) passes a null event
                        // when the list is empty.
                        hotTab->popToRoot(false);
                        auto *hot = qobject_cast<HotEventsController *>(hotTab->rootController());
                        const QList<VELEventPtr> events
                                = hot ? hot->dataSource()->dataArray() : QList<VELEventPtr>();
                        // The shared upload screen gets its picture and text before showModal, so
                        // the modal opens already filled.
                        PhotoPostController *screen = PhotoPostController::sharedController();
                        screen->setPicture(PickedPicture(samplePicture()));
                        screen->setText(QStringLiteral("前排的位置，灯光很好"));
                        PhotoPostController::showModal(tabs, events.value(0), screen->thumbImage());
                    } });
    // The sample account's settings from the my-events tab, then the screens behind its rows.
    const auto settings = [tabs] {
        return qobject_cast<SettingsController *>(tabs->viewControllers().at(2)->topController());
    };
    // Trims the my-events stack to two screens, root and settings, before selecting a row. Each
    // row step therefore starts from the settings screen, whatever the last row step pushed.
    const auto settingsRow = [tabs, settings](int section, int row) {
        NavigationController *myTab = tabs->viewControllers().at(2);
        while (myTab->depth() > 2)
            myTab->pop(false);
        if (SettingsController *screen = settings())
            screen->selectRow(section, row);
    };
    screens.append({ QStringLiteral("settings"),
                     [tabs] {
                         while (tabs->modalController())
                             tabs->dismissModal();
                         tabs->setSelectedIndex(2);
                         NavigationController *myTab = tabs->viewControllers().at(2);
                         // Pops to the root and pushes a new settings screen, leaving the stack
                         // exactly two deep, as settingsRow expects.
                         myTab->popToRoot(false);
                         EVBaseViewController *screen
                                 = EVControllerFactory::sharedInstance().settingsController();
                         screen->setHidesBottomBarWhenPushed(true);
                         myTab->push(screen, false);
                     },
                     [settings] { return settings() && !settings()->currentRequest(); } });
    screens.append({ QStringLiteral("reminders"),
                     [settingsRow] { settingsRow(SettingsDataSource::NotificationSection, 0); },
                     [tabs] {
                         auto *screen = qobject_cast<NotificationFrequencyController *>(
                                 tabs->viewControllers().at(2)->topController());
                         // Also ready when another screen is on top, so a row that opened
                         // something else does not wait.
                         return !screen || !screen->currentRequest();
                     } });
    screens.append({ QStringLiteral("feedback"), [tabs, settingsRow] {
                        settingsRow(SettingsDataSource::MoreSection,
                                    SettingsDataSource::FeedbackRow);
                        // The text is set only if the row opened the feedback screen.
                        if (auto *screen = qobject_cast<FeedbackController *>(
                                    tabs->viewControllers().at(2)->topController()))
                            screen->setText(QStringLiteral("希望能按距离排序附近的活动。"));
                    } });
    screens.append({ QStringLiteral("about"), [settingsRow] {
                        settingsRow(SettingsDataSource::MoreSection, SettingsDataSource::AboutRow);
                    } });
    // No Weibo application on the desktop: Weibo's authorize page, from the Sina row.
    screens.append({ QStringLiteral("sina-auth"),
                     [settingsRow] { settingsRow(SettingsDataSource::AuthentificationSection, 0); },
                     [tabs] {
                         auto *screen = qobject_cast<AuthenController *>(
                                 tabs->viewControllers().at(2)->topController());
                         // Ready once the authorize page reports a title, or at once when no
                         // authentication screen is on top.
                         return !screen || !screen->pageTitle().isEmpty();
                     } });
    // The share composers over the first hot event, and the friend picker with two friends chosen.
    const auto shareOver = [tabs](bool sina) {
        // Closes every modal and reselects the hot tab, then pushes the first hot event's screen
        // and, over it, the plain or the Sina composer. Without a hot event, nothing is pushed.
        while (tabs->modalController())
            tabs->dismissModal();
        tabs->setSelectedIndex(0);
        NavigationController *hotTab = tabs->viewControllers().first();
        const VELEventPtr event = firstHotEvent(hotTab);
        if (!event)
            return;
        EVControllerFactory &factory = EVControllerFactory::sharedInstance();
        for (EVBaseViewController *screen :
             { factory.eventControllerWithEvent(event),
               sina ? factory.sinaSharePostControllerWithEvent(event)
                    : factory.sharePostControllerWithEvent(event) }) {
            screen->setHidesBottomBarWhenPushed(true);
            hotTab->push(screen, false);
        }
    };
    screens.append({ QStringLiteral("share"), [shareOver] { shareOver(false); } });
    screens.append({ QStringLiteral("friends"),
                     [tabs] {
                         // Needs the plain composer the share step left on top. With anything else
                         // on top, the step does nothing.
                         auto *composer = qobject_cast<SharePostController *>(
                                 tabs->viewControllers().first()->topController());
                         if (!composer)
                             return;
                         composer->goToAddInvitedPersonController();
                         auto *picker = qobject_cast<AddUsersController *>(
                                 tabs->viewControllers().first()->topController());
                         if (!picker)
                             return;
                         // Waits for the picker's matched list to hold at least two users, then
                         // selects the first two rows. It disconnects first, so later list changes
                         // do not select again.
                         auto chosen = std::make_shared<QMetaObject::Connection>();
                         *chosen = QObject::connect(picker, &AddUsersController::listChanged,
                                                    picker, [picker, chosen] {
                                                        if (picker->matchedArray().size() < 2)
                                                            return;
                                                        QObject::disconnect(*chosen);
                                                        picker->table()->selectRow(0);
                                                        picker->table()->selectRow(1);
                                                    });
                     },
                     [tabs] {
                         auto *picker = qobject_cast<AddUsersController *>(
                                 tabs->viewControllers().first()->topController());
                         // Ready when no picker is on top, once a choice exists, or when loading
                         // ended without enough users to choose.
                         return !picker || !picker->choosedArray().isEmpty()
                                 || picker->overlayState()
                                 != EVBaseViewController::OverlayState::Loading;
                     } });
    screens.append({ QStringLiteral("sina-share"), [shareOver] { shareOver(true); } });
    // The step index, the milliseconds waited on the current step, and the callback itself are
    // shared, so every timer copy of the callback sees the same progress.
    auto step = std::make_shared<int>(0);
    auto waited = std::make_shared<int>(0);
    auto next = std::make_shared<std::function<void()>>();
    *next = [window, tabs, directory, screens, step, waited, next] {
        // At least a second per screen (the longest move is 0.8 s), at most ten seconds of waiting.
        *waited += 100;
        const Screen &screen = screens.at(*step);
        const bool splashStep = screen.name == u"splash";
        // The splash step creates and shows a splash when none is current. When create() returns
        // null, the step waits for advertisement syncing instead.
        if (splashStep && !VELSplashProvider::current()) {
            if (VELSplashProvider *splash = VELSplashProvider::create())
                splash->show();
        }
        // The splash counts as ready once one exists or syncing has stopped. Other screens need
        // settled() plus their own check.
        const bool ready = splashStep
                ? VELSplashProvider::current() || !VELAdvertiseCenter::sharedCenter().isSyncing()
                : settled(tabs) && (!screen.ready || screen.ready());
        // Example: a screen ready from the start is captured on the 10th call, at 1000 ms. One
        // that never becomes ready is captured on the 100th call, at 10000 ms, with a warning.
        if (*waited < 1000 || (!ready && *waited < 10000)) {
            QTimer::singleShot(100, window, *next);
            return;
        }
        if (*waited >= 10000)
            qWarning("%s did not settle", qPrintable(screen.name));
        QQuickWindow *shown = window;
        // On the splash step, a visible window named splashWindow is grabbed instead of the main
        // window. Other steps grab the main window.
        for (QWindow *top : QGuiApplication::topLevelWindows()) {
            if (splashStep && top->objectName() == u"splashWindow" && top->isVisible())
                shown = qobject_cast<QQuickWindow *>(top);
        }
        shown->grabWindow().save(QStringLiteral("%1/%2.png").arg(directory, screen.name));
        // After the last screen, the application exits with 0. Otherwise the next screen is shown
        // and its wait restarts from zero.
        if (++*step >= screens.size()) {
            QCoreApplication::exit(0);
            return;
        }
        *waited = 0;
        screens.at(*step).show();
        QTimer::singleShot(100, window, *next);
    };
    // The first screen, splash, shows nothing itself. Its polling starts 100 ms later.
    screens.first().show();
    QTimer::singleShot(100, window, *next);
}

void ScreenTour::showEveryView(AppDelegate *delegate)
{
    // Tabs are selected from last to first, so every tab's root is built and the hot tab, index 0,
    // ends up selected.
    TabBarController *tabs = delegate->tabBarController();
    // Each tab's root, the hot events' carousel first, then the city chooser's list over it.
    for (int tab = int(tabs->viewControllers().size()) - 1; tab >= 0; --tab)
        tabs->setSelectedIndex(tab);
    // On the browse tab, the picker and then the search screen are opened, and the search bar is
    // activated with text, so each of these views is built.
    if (auto *browse
        = qobject_cast<EventBrowseController *>(tabs->viewControllers().at(1)->rootController())) {
        browse->launchPicker();
        browse->goToEventSearchController();
        if (auto *search = qobject_cast<EventSearchController *>(
                    tabs->viewControllers().at(1)->topController())) {
            search->searchController()->setActive(true);
            search->searchController()->setText(QStringLiteral("self-test"));
        }
    }
    if (auto *hot
        = qobject_cast<HotEventsController *>(tabs->viewControllers().first()->rootController()))
        hot->gotoChooseCityController();
    // A plain base screen is driven through its loading, result-count and error-mode no-data
    // states.
    auto *screen = new EVBaseViewController;
    screen->setTitle(QStringLiteral("self-test"));
    tabs->viewControllers().first()->push(screen, false);
    screen->startLoading();
    screen->showLoadResultCount(3, 0);
    screen->noDataTipView()->setIsErrorMode(true);
    screen->addNoDataTip();
    // An event screen for the sample event, with its calendar opened when the cast succeeds.
    auto *event = qobject_cast<EventController *>(
            EVControllerFactory::sharedInstance().eventControllerWithEvent(sampleEvent()));
    tabs->viewControllers().first()->push(event, false);
    if (event)
        event->buttonBarView()->calendarView()->display();
    tabs->viewControllers().first()->push(new VELPhotoBrowser, false);
    // A ticket screen whose ticket arrives through its context, parsed from JSON like service
    // data.
    auto *ticket = new TicketController;
    ticket->setContext(
            { { EVBaseViewController::kContextTicketKey,
                EVBaseViewController::record(VELTicket::objectWithString(QStringLiteral(
                        R"({"id":"self-test","kind_name":"VIP票","num":2,"price":80,)"
                        R"("begin_time":"2026-12-19 20:00:00","event":{"title":"周末音乐节"}})"))) } });
    tabs->viewControllers().first()->push(ticket, false);
    tabs->viewControllers().first()->push(sampleTextMessage(), false);
    tabs->viewControllers().first()->push(new SettingsController, false);
    tabs->viewControllers().first()->push(new NotificationFrequencyController, false);
    tabs->viewControllers().first()->push(new FeedbackController, false);
    tabs->viewControllers().first()->push(new AboutController, false);
    tabs->viewControllers().first()->push(new AuthenController, false);
    tabs->viewControllers().first()->push(
            EVControllerFactory::sharedInstance().mapControllerWithEvent(sampleEvent()), false);
    EVControllerFactory &factory = EVControllerFactory::sharedInstance();
    // Factory results are pushed only when they are non-null.
    for (EVBaseViewController *screen :
         { factory.sharePostControllerWithEvent(sampleEvent()),
           factory.sinaSharePostControllerWithEvent(sampleEvent()), factory.addVELUsersController(),
           factory.velUsersListControllerWithUserId(QString()) }) {
        if (screen)
            tabs->viewControllers().first()->push(screen, false);
    }
    // Modals are then stacked over the tabs: the upload screen, the image picker, the mail
    // composer, a plain screen, and the login form with its registration page.
    PhotoPostController::showModal(tabs, sampleEvent(), QImage());
    PhotoPostController::showImagePickerWithEvent(sampleEvent());
    tabs->presentModal(sampleMail());
    tabs->presentModal(new EVBaseViewController);
    LoginController *login = LoginController::showModal(tabs, QStringLiteral("xiaoming@"), false);
    login->accountEdited(QStringLiteral("xiaoming@"));
    login->userRegister();
    // Last comes an alert with a confirm button, so alerts are built as well.
    tabs->presentAlert(VELAlert::alert(QStringLiteral("self-test"), QString(),
                                       LocalizedStrings::text("lsConfirm"), {}, {}));
}
