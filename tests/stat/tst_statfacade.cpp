/*
 * Tests the statistics facade VELEventLogger and the engine behind it: starting, report policy
 * codes, launch labels, where events are filed, trimming on entering the background, user binding,
 * lifecycle notifications, platform names and URL encoding. The stored helper reads events back
 * from the storage singleton's files once pending writes are done. init resets the logger, points
 * the hosts at an address that refuses at once and makes the network unreachable, so nothing is
 * uploaded. cleanup waits for the network queue before the test's home directory is dropped.
 */
#include "TestHome.h"
#include "api/VELHosts.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "platform/Reachability.h"
#include "platform/SharedInstances.h"
#include "stat/HalvornConnection.h"
#include "stat/VELAnalyticsSDK.h"
#include "stat/VELEventLogger.h"
#include "stat/VELMobileStatDefaultValues.h"
#include "stat/VELMobileStatEventStorage.h"
#include "stat/VELMobileStatImp.h"
#include "stat/VELStatConfig.h"
#include "stat/VELStatInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {

// Every stored event of a kind, as (name, label) pairs, oldest first.
QList<QPair<QString, QString>> stored(bool importantKind)
{
    VELMobileStatEventStorage &storage = VELMobileStatEventStorage::sharedInstance();
    // Waits first, so events written asynchronously are on disk before the files are listed.
    storage.waitForWrites();
    const QStringList files = importantKind ? storage.sortedPathsOfImportantLogFilesByTimeIncrease()
                                            : storage.sortedPathsOfNormalLogFilesByTimeIncrease();
    QList<QPair<QString, QString>> events;
    for (const QString &path : files) {
        QFile file(path);
        // A file that cannot be opened is skipped, not treated as an error.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QVariant &event :
             PropertyList::fromXml(file.readAll()).value_or(QVariant()).toList()) {
            const QVariantMap map = event.toMap();
            events.append(
                    { map.value("nm").toString(),
                      map.contains("lb") ? map.value("lb").toString() : QStringLiteral("<none>") });
        }
    }
    return events;
}

// The app key the engine is expected to report after starting.
const QString kKey = QStringLiteral("0b5fd1c7a3e94f2d8c6a1e0f7b3d9a42");

} // namespace

class tst_StatFacade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnce();
    void analyticsPolicyCodes_data();
    void analyticsPolicyCodes();
    void launchLabels_data();
    void launchLabels();
    void firstLaunchOnlyOnce();
    void kindsAndTheEventsBeforeStart();
    void backgroundRecordsTrimsAndTheirNotices();
    void userBinding();
    void lifecycleStates_data();
    void lifecycleStates();
    void platformNames_data();
    void platformNames();
    void urlEncoding();

private:
    std::unique_ptr<TestHome> m_home;
};

void tst_StatFacade::init()
{
    m_home = std::make_unique<TestHome>();
    // The singletons persist across test functions, so the logger is reset for each test.
    VELEventLogger::resetForTesting();
    // A host that refuses at once: the start's service check fails quickly and changes nothing.
    VELHosts::setOverride("http://127.0.0.1:1", "https://127.0.0.1:1");
    // No uploads here: the host is not reachable, and nothing is checked.
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    VELStatConfig::localConfig().setServiceAvailable(false);
}

void tst_StatFacade::cleanup()
{
    // Queued network work from the test has to finish before its home directory is removed.
    VELMobileStatImp::sharedInstance().waitForNetworkQueue();
    m_home.reset();
}

void tst_StatFacade::startsOnce()
{
    // The second start, with every value different, is ignored: all checks below match the first
    // call.
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "5f373c28729f295414aa81aa", QString(), 1);
    VELEventLogger::startWithAppKey("ffffffffffffffffffffffffffffffff", "Other", "x", "y", 3);
    VELMobileStatImp &engine = VELMobileStatImp::sharedInstance();
    QVERIFY(engine.isStarted());
    QCOMPARE(engine.apikey(), kKey);
    QCOMPARE(engine.appname(), "Vidad_eZaved");
    // AppStore although the call passed an empty channel.
    QCOMPARE(engine.channel(), "AppStore");
    QCOMPARE(engine.strategy(), 1);
    VELAnalyticsSDK &sdk = VELAnalyticsSDK::sharedInstance();
    // The analytics SDK, too, has started only once.
    QCOMPARE(sdk.startCount(), 1);
    QCOMPARE(sdk.appKey(), "5f373c28729f295414aa81aa");
    QCOMPARE(sdk.reportPolicy(), 1);
    QCOMPARE(sdk.channelId(), "AppStore"); // the publish channel wins over the argument

    // One event reaches both the SDK's call list and a normal event file.
    VELEventLogger::event("HotEventsPage", "Refresh");
    QCOMPARE(sdk.calls().size(), 1);
    QCOMPARE(sdk.calls().first().name, "HotEventsPage");
    QCOMPARE(sdk.calls().first().label.value_or(QString()), "Refresh");
    QCOMPARE(stored(false), (QList<QPair<QString, QString>>{ { "HotEventsPage", "Refresh" } }));
}

void tst_StatFacade::analyticsPolicyCodes_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("code");
    // Indexed by policy minus one: policy 1 gives 1, policy 3 reads codes[2] = 5, and the other
    // five give 0.
    const int codes[] = { 1, 0, 5, 0, 0, 0, 0 };
    for (int policy = 1; policy <= 7; ++policy)
        QTest::addRow("%d", policy) << policy << codes[policy - 1];
}

void tst_StatFacade::analyticsPolicyCodes()
{
    QFETCH(int, policy);
    QFETCH(int, code);
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "k", QString(), policy);
    QCOMPARE(VELAnalyticsSDK::sharedInstance().reportPolicy(), code);
    // The engine's own strategy stays 1 whatever policy is passed.
    QCOMPARE(VELMobileStatImp::sharedInstance().strategy(), 1);
}

void tst_StatFacade::launchLabels_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QString>("label");

    QTest::newRow("nothing") << QVariantMap() << "";
    // Each part is key=value followed by a pipe, the query part being the URL's query string.
    QTest::newRow("url and a long source") << QVariantMap{
        { ApplicationLifecycle::kLaunchOptionsURLKey, QUrl("velari://open?a=1") },
        { ApplicationLifecycle::kLaunchOptionsSourceApplicationKey, "com.tencent.xin" }
    } << "query=a=1|source=com.tencent.xin|";
    // Only the source's length differs from the row above, and the shorter one is dropped while
    // the query stays.
    QTest::newRow("short source left out") << QVariantMap{
        { ApplicationLifecycle::kLaunchOptionsURLKey, QUrl("velari://open?a=1") },
        { ApplicationLifecycle::kLaunchOptionsSourceApplicationKey, "com.weibo" }
    } << "query=a=1|";
    // Each notification key adds its own part, with the remote part first.
    QTest::newRow("notifications") << QVariantMap{
        { ApplicationLifecycle::kLaunchOptionsRemoteNotificationKey, QVariantMap() },
        { ApplicationLifecycle::kLaunchOptionsLocalNotificationKey, QVariantMap() }
    } << "notification=remote|notification=local|";
}

void tst_StatFacade::launchLabels()
{
    QFETCH(QVariantMap, options);
    QFETCH(QString, label);
    QCOMPARE(VELMobileStatImp::launchLabel(options), label);
}

void tst_StatFacade::firstLaunchOnlyOnce()
{
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "k", QString(), 1);
    // The first launch records appFirstLaunch and then appLaunch, both important and both with an
    // empty label.
    ApplicationLifecycle::finishLaunching({});
    QCOMPARE(stored(true),
             (QList<QPair<QString, QString>>{ { "appFirstLaunch", "" }, { "appLaunch", "" } }));

    // The next run.
    SharedInstance<VELMobileStatImp>::reset();
    // Resetting the singletons and the logger acts as a new run over the same home directory.
    SharedInstance<VELMobileStatEventStorage>::reset();
    VELEventLogger::resetForTesting();
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "k", QString(), 1);
    ApplicationLifecycle::finishLaunching({});
    // The first-launch key survived in Preferences, so only appLaunch is added: three events in
    // all.
    QCOMPARE(stored(true).size(), 3);
    QCOMPARE(stored(true).last(), qMakePair(QString("appLaunch"), QString("")));
    QVERIFY(Preferences::standard().contains(VELMobileStatDefaultValues::kFirstLaunchKey));
}

void tst_StatFacade::kindsAndTheEventsBeforeStart()
{
    // The dropped event appears in neither list below.
    VELEventLogger::event("HotEventsPage", "Refresh"); // no key yet: dropped
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "k", QString(), 1);
    // An appLaunch name is filed as important even when logged through event(). MyEventsPage,
    // logged with no label, has no lb key.
    VELEventLogger::event("appLaunch", "from a screen");
    VELEventLogger::event("MyEventsPage");
    QCOMPARE(stored(true), (QList<QPair<QString, QString>>{ { "appLaunch", "from a screen" } }));
    QCOMPARE(stored(false), (QList<QPair<QString, QString>>{ { "MyEventsPage", "<none>" } }));
}

void tst_StatFacade::backgroundRecordsTrimsAndTheirNotices()
{
    VELEventLogger::startWithAppKey(kKey, "Vidad_eZaved", "k", QString(), 1);
    // Twelve normal files.
    VELMobileStatEventStorage &storage = VELMobileStatEventStorage::sharedInstance();
    // Marking each new file as being sent makes the next event open a new file, giving twelve
    // normal files.
    for (int i = 0; i < 12; ++i) {
        VELEventLogger::event("SettingsPage", QString::number(i));
        storage.waitForWrites();
        storage.addSendingPath(storage.sortedPathsOfNormalLogFilesByTimeIncrease().last());
    }
    // Entering the background records appTerminal with label background, trims the normal files to
    // ten and records event_file_deleted, labelled n_2 for the two files removed.
    NotificationCenter::defaultCenter().postNotification(ApplicationLifecycle::kDidEnterBackground);
    const auto important = stored(true);
    QCOMPARE(important.size(), 2);
    QCOMPARE(important.at(0), qMakePair(QString("appTerminal"), QString("background")));
    QCOMPARE(important.at(1), qMakePair(QString("event_file_deleted"), QString("n_2")));
    QCOMPARE(storage.sortedPathsOfNormalLogFilesByTimeIncrease().size(), 10);

    // Termination records appTerminal with no label at all.
    NotificationCenter::defaultCenter().postNotification(ApplicationLifecycle::kWillTerminate);
    QCOMPARE(stored(true).last(), qMakePair(QString("appTerminal"), QString("<none>")));
}

void tst_StatFacade::userBinding()
{
    VELEventLogger::setUserID("1001", "87f865c437cb35b43aa43e6a6fad47a5");
    VELMobileStatImp &engine = VELMobileStatImp::sharedInstance();
    QCOMPARE(engine.userid(), "1001");
    // The engine keeps the hex MD5 of the token it is given, not the token itself.
    QCOMPARE(engine.md5Token(),
             QCryptographicHash::hash("87f865c437cb35b43aa43e6a6fad47a5", QCryptographicHash::Md5)
                     .toHex());
    VELEventLogger::unbindUser();
    QVERIFY(engine.userid().isEmpty());
    QVERIFY(engine.md5Token().isEmpty());
}

void tst_StatFacade::lifecycleStates_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("notifications");
    using L = ApplicationLifecycle;
    // A focus change posts a single notification, while hiding posts resign then background and
    // showing posts foreground then active.
    QTest::newRow("focus lost") << int(Qt::ApplicationActive) << int(Qt::ApplicationInactive)
                                << QStringList{ L::kWillResignActive };
    QTest::newRow("focus back") << int(Qt::ApplicationInactive) << int(Qt::ApplicationActive)
                                << QStringList{ L::kDidBecomeActive };
    QTest::newRow("hidden") << int(Qt::ApplicationActive) << int(Qt::ApplicationHidden)
                            << QStringList{ L::kWillResignActive, L::kDidEnterBackground };
    QTest::newRow("shown again") << int(Qt::ApplicationHidden) << int(Qt::ApplicationActive)
                                 << QStringList{ L::kWillEnterForeground, L::kDidBecomeActive };
    // Suspended to hidden posts nothing.
    QTest::newRow("suspended to hidden")
            << int(Qt::ApplicationSuspended) << int(Qt::ApplicationHidden) << QStringList();
}

void tst_StatFacade::lifecycleStates()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, notifications);
    // The observers are registered with owner as their context object.
    QObject owner;
    QStringList seen;
    for (const QString &name :
         { ApplicationLifecycle::kWillResignActive, ApplicationLifecycle::kDidBecomeActive,
           ApplicationLifecycle::kDidEnterBackground,
           ApplicationLifecycle::kWillEnterForeground }) {
        NotificationCenter::defaultCenter().addObserver(
                &owner, name, [&seen, name](const auto &) { seen << name; });
    }
    ApplicationLifecycle::stateChanged(Qt::ApplicationState(from), Qt::ApplicationState(to));
    QCOMPARE(seen, notifications);
}

void tst_StatFacade::platformNames_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    // An exact machine match and a prefix match both give a listed name, and an unlisted model of
    // a known family gets that family's unknown name.
    QTest::newRow("exact") << "iPhone1,2" << 320 << "iPhone 3G";
    QTest::newRow("prefix") << "iPhone4,1" << 320 << "iPhone 4S";
    QTest::newRow("unknown iPad") << "iPad9,1" << 768 << "Unknown iPad";
    // x86_64 and i386 are simulators, told apart here by width: 320 against 1024.
    QTest::newRow("x86_64 narrow") << "x86_64" << 320 << "iPhone Simulator";
    QTest::newRow("i386 wide") << "i386" << 1024 << "iPad Simulator";
    QTest::newRow("anything else") << "aarch64" << 320 << "Unknown iOS device";
}

void tst_StatFacade::platformNames()
{
    QFETCH(QString, machine);
    QFETCH(int, width);
    QFETCH(QString, name);
    QCOMPARE(VELStatInfo::platformString(machine, width), name);
}

void tst_StatFacade::urlEncoding()
{
    // Spaces become %20, and &, = and / are escaped, while ~ _ . - stay. Non-ASCII is sent as its
    // UTF-8 bytes, so 中 becomes %E4%B8%AD.
    QCOMPARE(HalvornConnection::URLEncoded("a b&c=d~e_f.g-h/中"),
             "a%20b%26c%3Dd~e_f.g-h%2F%E4%B8%AD");
}

QTEST_GUILESS_MAIN(tst_StatFacade)
#include "tst_statfacade.moc"
