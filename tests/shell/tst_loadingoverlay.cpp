/*
 * Checks that LoadingOverlay's panel is opaque in each of its three visible states. Each data row
 * puts a bare EVBaseViewController into loading, error or success with the same message. It then
 * loads an inline QML host that draws a coloured rectangle under the overlay and grabs the window
 * once over red and once over green. The sampled panel pixels must not change and must equal the
 * skin's overlay colour. init and cleanup set up the home, the default skin and manual animation
 * around every row.
 */
#include "TestHome.h"
#include "shell/Animator.h"
#include "shell/EVBaseViewController.h"
#include "shell/ViewEngine.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML plugins so the inline host can import Velari.Shell.
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

// The loading overlay drawn in a real window over whatever the screen shows.
class tst_LoadingOverlay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void panelIsOpaque_data();
    void panelIsOpaque();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_LoadingOverlay::init()
{
    m_home = std::make_unique<TestHome>();
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    // Manual animation keeps the success and error states from hiding on a timer before the grabs
    // are taken.
    Animator::setManual(true);
}

void tst_LoadingOverlay::cleanup()
{
    // Runs the hide steps that success and error rows queued before timers come back.
    Animator::runAll();
    Animator::setManual(false);
    m_home.reset();
}

void tst_LoadingOverlay::panelIsOpaque_data()
{
    QTest::addColumn<EVBaseViewController::OverlayState>("state");
    QTest::newRow("loading") << EVBaseViewController::OverlayState::Loading;
    QTest::newRow("error") << EVBaseViewController::OverlayState::Error;
    QTest::newRow("success") << EVBaseViewController::OverlayState::Success;
}

// The panel shows its own colour whatever lies under it, and its text in its own colour.
void tst_LoadingOverlay::panelIsOpaque()
{
    QFETCH(EVBaseViewController::OverlayState, state);

    EVBaseViewController screen;
    const QString message = QStringLiteral("网络连接失败，请稍后再试");
    // Each state is reached through its own public call on the controller.
    if (state == EVBaseViewController::OverlayState::Loading)
        screen.startLoadingWithStatus(message);
    else if (state == EVBaseViewController::OverlayState::Error)
        screen.showErrorWithStatus(message);
    else
        screen.showSuccessWithStatus(message);

    QQuickView view;
    // The engine is prepared before any component is made on it, so the host's imports resolve.
    ViewEngine::prepare(*view.engine());
    QList<QQmlError> warnings;
    // Collects warnings from the whole engine while the host loads and repaints; they are checked
    // at the end.
    connect(view.engine(), &QQmlEngine::warnings, this,
            [&](const QList<QQmlError> &list) { warnings << list; });
    view.resize(320, 480);
    QQmlComponent component(view.engine());
    // The host binds the under colour to a full-size rectangle and lays the overlay above it, so
    // changing under alters only what could show through the panel; the URL gives the inline QML a
    // base for its imports and error messages.
    component.setData(R"(
        import QtQuick
        import Velari.Shell
        Item {
            id: host
            required property EVBaseViewController controller
            property color under: "red"
            width: 320; height: 480
            Rectangle { anchors.fill: parent; color: host.under }
            LoadingOverlay { controller: host.controller; anchors.fill: parent }
        })",
                      QUrl(QStringLiteral("qrc:/tst/OverlayHost.qml")));
    // controller is a required property, so it must be given at creation; a null host means the
    // QML failed, and errorString says why.
    auto *host = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("controller"), QVariant::fromValue(&screen) } }));
    QVERIFY2(host, qPrintable(component.errorString()));
    // The QObject parent deletes the host with the view; the parent item is what puts it into the
    // scene.
    host->setParent(&view);
    host->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *panel = host->findChild<QQuickItem *>(QStringLiteral("overlayPanel"));
    QVERIFY(panel);
    QVERIFY(panel->isVisible());

    // Points inside the panel, clear of its rounded corners and of its texts.
    const QList<QPointF> inside = { { panel->width() / 2, 5 },
                                    { 5, panel->height() / 2 },
                                    { panel->width() - 5, panel->height() / 2 },
                                    { panel->width() / 2, panel->height() - 4 } };
    const QColor panelColour
            = *EVBaseViewController::skin()->colorWithKey(kColorBGLoadingOverlayKey);
    // The skin colour must be fully opaque, or a match with it would not prove that the panel
    // hides what lies under it.
    QCOMPARE(panelColour.alpha(), 255);
    QList<QColor> overRed;
    const QImage red = view.grabWindow();
    for (const QPointF &point : inside)
        overRed << red.pixelColor((panel->mapToScene(point) * red.devicePixelRatio()).toPoint());
    host->setProperty("under", QColor(Qt::green));
    // Waits until a grab shows the green repaint; comparing earlier would pass on the old red
    // frame.
    QTRY_VERIFY(view.grabWindow() != red);
    const QImage green = view.grabWindow();
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const QColor overGreen = green.pixelColor(
                (panel->mapToScene(inside.at(i)) * green.devicePixelRatio()).toPoint());
        // The same pixel over both backgrounds, and equal to the skin colour: nothing of the red
        // or green comes through.
        QCOMPARE(overGreen, overRed.at(i));
        QCOMPARE(overGreen, panelColour);
    }
    // Checked last, so warnings from the repaint count too.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
}

QTEST_MAIN(tst_LoadingOverlay)
#include "tst_loadingoverlay.moc"
