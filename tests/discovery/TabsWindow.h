#pragma once

#include "QuickItems.h"
#include "ViewTestSupport.h"

#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "theme/VELSkin.h"

#include <QQuickView>

#include <memory>

// The application's tab view in a real 320 × 568 window over the given tab roots: the skin set,
// the tabs made the factory's container, the engine's warnings collected.
class TabsWindow
{
public:
    bool show(const QList<TabBarController::Tab> &tabs)
    {
        EVBaseViewController::setSkin(&m_skin);
        m_tabs = std::make_unique<TabBarController>(tabs);
        EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
        m_window = std::make_unique<QQuickView>();
        return showView(*m_window, QUrl(QStringLiteral("qrc:/Velari/Shell/TabsView.qml")),
                        { { QStringLiteral("tabs"), QVariant::fromValue(m_tabs.get()) } },
                        m_warnings, QSize(320, 568));
    }

    TabBarController *tabs() const { return m_tabs.get(); }
    QQuickView *window() const { return m_window.get(); }
    // The first warning, or an empty text.
    QString firstWarning() const
    {
        return m_warnings.isEmpty() ? QString() : m_warnings.first().toString();
    }

    // The visible text item inside the window that reads `text`.
    QQuickItem *shownText(const QString &text) const
    {
        const QRectF area(QPointF(0, 0), m_window->size());
        return findItem(m_window->contentItem(), [&](QQuickItem *item) {
            return item->inherits("QQuickText") && item->isVisible()
                    && item->property("text").toString() == text
                    && area.contains(item->mapRectToScene(item->boundingRect()).center());
        });
    }
    QQuickItem *named(const QString &name) const
    {
        return findItemNamed(m_window->contentItem(), name);
    }
    void tap(const QQuickItem *item) const { clickCentre(m_window.get(), item); }
    // Until no navigation stack is moving.
    bool waitForTheStacks() const
    {
        return QTest::qWaitFor([this] {
            return !findItem(m_window->contentItem(), [](QQuickItem *item) {
                return item->inherits("QQuickStackView") && item->property("busy").toBool();
            });
        });
    }

private:
    VELDefaultSkin m_skin;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_window;
    QList<QQmlError> m_warnings;
};
