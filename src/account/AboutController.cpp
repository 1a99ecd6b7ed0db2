/*
 * Backs the about screen: it builds one AppView tile per entry of the other-applications table and
 * answers the review button. A tile's tap becomes an action sheet whose single button opens that
 * application's page in the software centre. Failing to open the software centre shows the same
 * error message on both paths.
 */
#include "AboutController.h"

#include "platform/LocalizedStrings.h"
#include "platform/StoreReview.h"
#include "platform/SystemHandoff.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "stat/VELEventLogger.h"
#include "storage/VELSettings.h"

namespace {

const QString kPage = QStringLiteral("SettingsPage");

struct OtherApp
{
    const char *title;
    const char *logo; // under qrc:/skin/
    const char *appId;
};

// Our other applications, in their tiles' order.
const OtherApp kOtherApps[] = {
    { "Velari 电影", "app_films.svg", "com.velari.films" },
    { "Velari 美食", "app_food.svg", "com.velari.food" },
    { "Velari 音乐", "app_music.svg", "com.velari.music" },
    { "Velari 展览", "app_exhibitions.svg", "com.velari.exhibitions" },
    { "Velari 运动", "app_sports.svg", "com.velari.sports" },
    { "Velari 读书", "app_books.svg", "com.velari.books" },
    { "Velari 旅行", "app_travel.svg", "com.velari.travel" },
};

constexpr int kFirstRowTiles = 4;

} // namespace

AboutController::AboutController(QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Account/AboutView.qml")), parent)
{
    int index = 0;
    for (const OtherApp &app : kOtherApps) {
        // x is half a tile plus one tile per column, and y is 37.5 or 132.5 by row. For example,
        // index 5 is row 1, column 1, centred at (112.5, 132.5).
        const int row = index < kFirstRowTiles ? 0 : 1;
        const int column = row == 0 ? index : index - kFirstRowTiles;
        const QPointF center(37.5 + AppView::kSide * column, row == 0 ? 37.5 : 132.5);
        m_apps << new AppView(QString::fromUtf8(app.title),
                              QUrl(QStringLiteral("qrc:/skin/") + QLatin1String(app.logo)),
                              QUrl(QStringLiteral("appstream://") + QLatin1String(app.appId)), row,
                              center, this, this);
        ++index;
    }
}

void AboutController::viewDidLoad()
{
    setTitle(LocalizedStrings::text("lsAboutTitle"));
}

QString AboutController::appName() const
{
    return LocalizedStrings::text("lsAppName");
}

QString AboutController::slogan() const
{
    return LocalizedStrings::text("lsAppSlogan");
}

QString AboutController::reviewTitle() const
{
    return LocalizedStrings::text("lsAppStoreReview");
}

bool AboutController::openStoreReview()
{
    // Without a software centre the user may be invited later.
    const bool opened = StoreReview::open();
    // The review flag is set only when the page opened, while the event is logged on every
    // attempt.
    if (opened)
        VELSettings::sharedInstance().setHasAppstoreReview(true);
    VELEventLogger::event(kPage, QStringLiteral("AppStoreReview"));
    return opened;
}

void AboutController::appStoreReview()
{
    // The user learns why nothing opens.
    if (!openStoreReview())
        showErrorWithStatus(LocalizedStrings::text("lsNoSoftwareCentreError"));
}

void AboutController::viewDidTouch(AppView *view)
{
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    // A second tap while a sheet is still shown is ignored. m_openSheet becomes null again once
    // that sheet object is destroyed.
    if (!view || !tabs || m_openSheet)
        return;
    // Saved now because the sheet answers later with only the button index.
    m_currentAppStoreURL = view->storeUrl();
    // If this screen is gone when the sheet answers, the callback does nothing. Index 0 is the
    // sheet's only button besides cancel.
    QPointer<AboutController> self(this);
    m_openSheet = VELAlert::actionSheet(QString(), LocalizedStrings::text("lsCancel"), QString(),
                                        { LocalizedStrings::text("lsOpenAppStore") },
                                        [self](int index) {
                                            if (self && index == 0)
                                                self->openCurrentAppStoreURL();
                                        });
    tabs->presentAlert(m_openSheet);
}

void AboutController::openCurrentAppStoreURL()
{
    if (!SystemHandoff::openUrl(m_currentAppStoreURL))
        showErrorWithStatus(LocalizedStrings::text("lsNoSoftwareCentreError"));
}
