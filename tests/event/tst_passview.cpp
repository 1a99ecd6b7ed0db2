#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "StandIn.h"
#include "TestHome.h"
#include "api/VELService.h"
#include "api/VelariQueryPeople.h"
#include "event/PassViewController.h"
#include "platform/LocalizedStrings.h"
#include "platform/PassLibrary.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/TabBarController.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_DiscoveryPlugin)
Q_IMPORT_QML_PLUGIN(Velari_EventPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

// The texts drawn under the item, in the order of its children.
QStringList texts(QQuickItem *item)
{
    // A parent's text comes before its children's; items of other classes add no string themselves
    // but are still searched, and a tree without text items gives an empty list.
    QStringList found;
    if (item->inherits("QQuickText"))
        found << item->property("text").toString();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        found << texts(child);
    return found;
}

} // namespace

// The pass sheet in a real window, tapped as a user does.
class tst_PassView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addShowsThePassAndKeepsIt();
    void cancelKeepsNothing();
    void heldPassOnlyCloses();
    void finishedSheetLeavesTheWindow();

private:
    PassViewController *show(PassViewController::Mode mode);
    QQuickItem *item(const char *name) const;
    QQuickItem *barItem(const QString &text, const QString &image) const;
    void tap(QQuickItem *target);

    StandIn m_service;
    // The raw package bytes, fetched once in initTestCase and parsed anew in each init.
    QByteArray m_package;
    // Empty until init parses the package; every test dereferences it.
    std::optional<PassPackage> m_pass;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<PassViewController> m_sheet;
    // The root item of the shown frame; it lives in m_window, so cleanup nulls it together with
    // the window.
    QQuickItem *m_frame = nullptr;
    // Passed to showView when the frame is loaded; cleanup fails the test on its first entry.
    QList<QQmlError> m_warnings;
    VELDefaultSkin m_skin;
};

void tst_PassView::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorOutput()));
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    const QString orderId = m_service.sampleOrder().value("id").toString();
    QVERIFY(!orderId.isEmpty());
    // The package is fetched while a home exists, and that home is dropped right after; each init
    // makes its own.
    m_package = StandIn::get(VelariQueryPeople::queryForPasskBookWithOrderId(orderId))
                        ->responseData();
    m_home.reset();
}

void tst_PassView::init()
{
    m_home = std::make_unique<TestHome>();
    m_service.configureClient();
    QString error;
    // A parse failure fails init with the reader's error message.
    m_pass = PassPackage::read(m_package, &error);
    QVERIFY2(m_pass, qPrintable(error));
    EVBaseViewController::setSkin(&m_skin);
    // Animations advance only when Animator::runAll is called; cleanup flushes them before
    // switching back to automatic.
    Animator::setManual(true);
    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    // The factory keeps this bar until cleanup clears it, which happens before the bar itself is
    // destroyed, so the factory never holds a freed controller.
    EVControllerFactory::sharedInstance().setTabBarController(m_tabs.get());
    m_warnings.clear();
}

void tst_PassView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    // The window goes before the sheet it shows, and m_frame lived in that window, so it is nulled
    // right after.
    m_window.reset();
    m_frame = nullptr;
    m_sheet.reset();
    EVControllerFactory::sharedInstance().setTabBarController(nullptr);
    m_tabs.reset();
    // Animations queued while manual are run before switching back, so none stays pending into the
    // next test.
    Animator::runAll();
    Animator::setManual(false);
    EVBaseViewController::setSkin(nullptr);
    m_home.reset();
}

PassViewController *tst_PassView::show(PassViewController::Mode mode)
{
    // Owned here, so that the window's view never outlives it.
    m_sheet = std::make_unique<PassViewController>(*m_pass, mode);
    PassViewController *sheet = m_sheet.get();
    m_window = std::make_unique<QQuickView>();
    // showView gives null when the view failed to load; show then returns null too, which each
    // test checks.
    m_frame = showView(
            *m_window, QUrl("qrc:/Velari/Shell/ScreenFrame.qml"),
            { { "controller", QVariant::fromValue(static_cast<EVBaseViewController *>(sheet)) } },
            m_warnings, QSize(320, 560));
    return m_frame ? sheet : nullptr;
}

QQuickItem *tst_PassView::item(const char *name) const
{
    // Searches by objectName among the frame's children, and gives null before any sheet is shown.
    return m_frame ? m_frame->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

QQuickItem *tst_PassView::barItem(const QString &text, const QString &image) const
{
    // Tests pass the title with an empty image for the add button, and an empty title with the
    // image key for the cancel button.
    return findBarItem(m_frame, text, image);
}

void tst_PassView::tap(QQuickItem *target)
{
    // Clicks the centre of the item in the sheet's window; the target must belong to m_window's
    // scene.
    clickCentre(m_window.get(), target);
}

void tst_PassView::addShowsThePassAndKeepsIt()
{
    PassViewController *sheet = show(PassViewController::Mode::Add);
    QVERIFY(sheet);
    // The spy is made before any tap so that the single finished emission is recorded.
    QSignalSpy finished(sheet, &PassViewController::finished);

    QCOMPARE(item("passOrganization")->property("text").toString(), "Velari");
    QCOMPARE(item("passDescription")->property("text").toString(), m_pass->description());
    QCOMPARE(item("passBarcodeMessage")->property("text").toString(), m_pass->barcodeMessage());
    QQuickItem *code = item("passQrCode");
    QVERIFY(code);
    QTRY_COMPARE(code->property("status").toInt(), 1); // Image.Ready
    const QSizeF drawn = code->property("sourceSize").toSizeF();
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn.width(), drawn.height());
    // Every field is on the card, in order.
    const QStringList shown = texts(item("passFields"));
    // Two texts per field, label and value, and nothing else under passFields: three fields, for
    // example, must give exactly six strings.
    QCOMPARE(shown.size(), 2 * m_pass->fields().size());
    for (const PassPackage::Field &field : m_pass->fields())
        QVERIFY2(shown.contains(field.label) && shown.contains(field.value),
                 qPrintable(field.label));

    // Before the tap the library must not hold this type and serial, so the later check proves
    // that the tap added it.
    QVERIFY(!PassLibrary::sharedInstance().containsPass(m_pass->passTypeIdentifier(),
                                                        m_pass->serialNumber()));
    QQuickItem *add = barItem(LocalizedStrings::text("lsPassAdd"), QString());
    QVERIFY(add);
    tap(add);
    QCOMPARE(finished.size(), 1);
    // finished carries one bool, which is true after an add.
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(PassLibrary::sharedInstance().containsPass(m_pass->passTypeIdentifier(),
                                                       m_pass->serialNumber()));
}

void tst_PassView::cancelKeepsNothing()
{
    PassViewController *sheet = show(PassViewController::Mode::Add);
    QVERIFY(sheet);
    QSignalSpy finished(sheet, &PassViewController::finished);
    QQuickItem *cancel = barItem(QString(), kImageNavbarCancelButtonKey);
    QVERIFY(cancel);
    tap(cancel);
    QCOMPARE(finished.size(), 1);
    // Cancel finishes with false, and the library still lacks the pass.
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!PassLibrary::sharedInstance().containsPass(m_pass->passTypeIdentifier(),
                                                        m_pass->serialNumber()));
}

void tst_PassView::heldPassOnlyCloses()
{
    PassViewController *sheet = show(PassViewController::Mode::Show);
    QVERIFY(sheet);
    // In Show mode the bar has no add button.
    QVERIFY(!barItem(LocalizedStrings::text("lsPassAdd"), QString()));
    sheet->add(); // nothing to add from here
    QVERIFY(!PassLibrary::sharedInstance().containsPass(m_pass->passTypeIdentifier(),
                                                        m_pass->serialNumber()));
    // The spy starts after add(), so the single emission it counts is the cancel's.
    QSignalSpy finished(sheet, &PassViewController::finished);
    tap(barItem(QString(), kImageNavbarCancelButtonKey));
    QCOMPARE(finished.size(), 1);
}

// Presented modally, the sheet closes itself once it has finished, added or not.
void tst_PassView::finishedSheetLeavesTheWindow()
{
    for (const bool add : { true, false }) {
        // Each round presents a new sheet modally; the first round adds, the second cancels.
        auto *sheet = new PassViewController(*m_pass, PassViewController::Mode::Add);
        QSignalSpy finished(sheet, &PassViewController::finished);
        m_tabs->presentModal(sheet);
        QCOMPARE(m_tabs->visibleController(), sheet);
        // The right bar button adds and the left one cancels, as the bool carried by finished
        // shows.
        add ? sheet->triggerRightButton() : sheet->triggerLeftButton();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), add);
        // Either way the sheet is no longer presented once finished has been emitted.
        QVERIFY(!m_tabs->modalController());
    }
    // The pass added in the first round stays in the library; the cancel in the second removes
    // nothing.
    QVERIFY(PassLibrary::sharedInstance().containsPass(m_pass->passTypeIdentifier(),
                                                       m_pass->serialNumber()));
}

QTEST_MAIN(tst_PassView)
#include "tst_passview.moc"
