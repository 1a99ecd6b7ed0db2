#pragma once

#include "AppView.h"

#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"

#include <QPointer>

// The application's header with the review button, and tiles of our other applications, each
// opening its page in the software centre.
class AboutController : public EVBaseViewController, public AppViewDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QList<AppView *> apps READ apps CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString slogan READ slogan CONSTANT)
    Q_PROPERTY(QString reviewTitle READ reviewTitle CONSTANT)

public:
    explicit AboutController(QObject *parent = nullptr);

    QList<AppView *> apps() const { return m_apps; }
    QString appName() const;
    QString slogan() const;
    QString reviewTitle() const;
    QUrl currentAppStoreURL() const { return m_currentAppStoreURL; }
    VELAlert *openSheet() const { return m_openSheet; }

    // The header's button: this application's page in the software centre.
    Q_INVOKABLE void appStoreReview();
    // What the button does, for whoever else invites a review: the page opens, the user counts
    // as invited no more, and it is reported; false when no software centre took the page.
    static bool openStoreReview();
    void viewDidTouch(AppView *view) override;

protected:
    void viewDidLoad() override;

private:
    void openCurrentAppStoreURL();

    QList<AppView *> m_apps;
    QUrl m_currentAppStoreURL;
    QPointer<VELAlert> m_openSheet;
};
