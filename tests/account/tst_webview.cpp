#include "../discovery/ViewTestSupport.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "TestServer.h"
#include "WebEngineTest.h"
#include "account/LoginController.h"
#include "account/WebViewController.h"
#include "api/VELHosts.h"
#include "platform/LocalizedStrings.h"
#include "platform/Reachability.h"
#include "shell/Animator.h"
#include "shell/EVControllerFactory.h"
#include "shell/NavigationController.h"
#include "shell/TabBarController.h"
#include "theme/VELSkin.h"
#include "theme/VELSkinKeys.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Velari_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Velari_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velari_StoragePlugin)

namespace {

using Overlay = EVBaseViewController::OverlayState;

TestResponse html(const QByteArray &title, const QByteArray &body = QByteArray())
{
    TestResponse response;
    response.headers = { { "Content-Type", "text/html; charset=utf-8" } };
    response.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
            + "</title></head><body style=\"margin:0\">" + body + "</body></html>";
    return response;
}

// A link over the whole page: a tap anywhere follows it, and the page's title says it was pressed.
TestResponse linkPage(const QByteArray &href)
{
    return html("Link",
                "<a href=\"" + href
                        + "\" onmousedown=\"document.title = 'Pressed'\""
                          " style=\"display:block;width:100vw;height:100vh\">follow</a>");
}

QString ls(const char *key)
{
    return LocalizedStrings::text(key);
}

// Every file under a directory, by path.
QStringList filesUnder(const QString &directory)
{
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// The web screen in a navigation stack in a real window, against pages from a loopback server.
class tst_WebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsThePageAndKeepsNothing();
    void refreshLoadsAgain();
    void noNetworkShowsTheFailure();
    void onlyTheServicesOwnCertificate_data();
    void onlyTheServicesOwnCertificate();
    void formsAreNeverSentOverPlainHttp_data();
    void formsAreNeverSentOverPlainHttp();
    void formsNeverLeaveHttps_data();
    void formsNeverLeaveHttps();
    void credentialPagesOnlyOverHttps();
    void credentialPagesAreNotRedirectedToHttp();
    void refusedSchemes_data();
    void refusedSchemes();
    void linksToOtherSchemesAreRefused_data();
    void linksToOtherSchemesAreRefused();
    void applicationLinkGoesToTheApplication();
    void widePageIsScaledToFit();
    void backArrow_data();
    void backArrow();

private:
    // The web screen on the server's path (or the URL as it is) pushed over a root screen.
    WebViewController *open(const QString &pathOrUrl, bool moveDown = false,
                            bool takesCredentials = false);
    // An HTTPS server whose certificate is the configured authority's.
    std::unique_ptr<TestServer> secureServer();
    // The frame (navigation bar and view) that draws the screen.
    QQuickItem *frameOf(const EVBaseViewController *screen) const;
    QQuickItem *webView() const;
    NavigationController *navigation() const { return m_tabs->viewControllers().at(0); }
    void tap(QPoint point) { QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, point); }
    QPoint backButton() const { return QPoint(20, 22); }
    QPoint refreshButton() const { return QPoint(m_view->width() - 24, 22); }
    // Taps the link page until the page has the tap (a page that has just loaded may not take
    // input yet).
    bool followTheLink(const WebViewController *screen);
    void runInThePage(const QString &script)
    {
        QMetaObject::invokeMethod(webView(), "runJavaScript", Q_ARG(QString, script));
    }

    QTemporaryDir m_storage; // where a profile on disk would write
    QTemporaryDir m_certificates;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TabBarController> m_tabs;
    std::unique_ptr<QQuickView> m_view;
    QList<QQmlError> m_warnings;
    QList<Overlay> m_overlays; // every state the overlay of the last screen opened went through
};

void tst_WebView::initTestCase()
{
    QVERIFY(m_storage.isValid());
    qputenv("XDG_DATA_HOME", m_storage.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", m_storage.filePath("cache").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_storage.filePath("config").toUtf8());
}

void tst_WebView::init()
{
    m_home = std::make_unique<TestHome>();
    static VELDefaultSkin skin;
    EVBaseViewController::setSkin(&skin);
    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWiFi);
    Animator::setManual(true);
    EVControllerFactory::sharedInstance().registerWebViewScreen(
            [](const QUrl &url, bool moveDown) { return new WebViewController(url, moveDown); });

    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    m_server->route("GET", "/page", html("Velari test page", "<p>Hello</p>"));
    m_server->route("GET", "/other", html("Other page"));
    // Wider than the window at its own size.
    m_server->route("GET", "/wide", html("Wide", "<div style=\"width:960px;height:40px\"></div>"));
    // Asks to keep a cookie and local data.
    TestResponse keeps = html("Keeps", "<script>localStorage.setItem('k', 'v')</script>");
    keeps.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("session=1; Max-Age=86400; Path=/")));
    m_server->route("GET", "/keeps", keeps);
    m_server->route("GET", "/file-link", linkPage("file:///etc/hostname"));
    m_server->route("GET", "/data-link", linkPage("data:text/html,<title>data</title>"));
    m_server->route("GET", "/other-scheme-link", linkPage("ftp://127.0.0.1/"));
    m_server->route("GET", "/app-link", linkPage("velari://activated?alias=li%40velari.com"));

    m_tabs = std::make_unique<TabBarController>(
            QList<TabBarController::Tab>{ { new EVBaseViewController, "A", kImageTabbarHotKey } });
    m_view = std::make_unique<QQuickView>();
    m_warnings.clear();
    m_overlays.clear();
    QVERIFY(showView(*m_view, QUrl(QStringLiteral("qrc:/Velari/Shell/NavigationStack.qml")),
                     { { QStringLiteral("navigation"), QVariant::fromValue(navigation()) } },
                     m_warnings));
}

void tst_WebView::cleanup()
{
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.value(0).toString()));
    WebViewController::setApplicationLinkHandler({});
    m_view.reset();
    m_tabs.reset();
    Animator::runAll();
    Animator::setManual(false);
    m_server.reset();
    m_home.reset();
}

WebViewController *tst_WebView::open(const QString &pathOrUrl, bool moveDown, bool takesCredentials)
{
    const QUrl url = pathOrUrl.startsWith(u'/') ? m_server->url(pathOrUrl) : QUrl(pathOrUrl);
    auto *screen = qobject_cast<WebViewController *>(
            EVControllerFactory::sharedInstance().webViewControllerWithURL(url, moveDown));
    if (!screen)
        return nullptr;
    screen->setTakesCredentials(takesCredentials);
    connect(screen, &EVBaseViewController::overlayChanged, this,
            [this, screen] { m_overlays << screen->overlayState(); });
    navigation()->push(screen, false);
    return screen;
}

std::unique_ptr<TestServer> tst_WebView::secureServer()
{
    const QString certificate = m_certificates.filePath("service.pem");
    const QString key = m_certificates.filePath("service.key");
    if (!TestServer::makeSelfSignedCertificate(certificate, key))
        return nullptr;
    auto server = std::make_unique<TestServer>();
    if (!server->listenTls(certificate, key))
        return nullptr;
    VELHosts::setOverride(m_server->url(QString()).toString(), server->url(QString()).toString(),
                          certificate);
    return server;
}

QQuickItem *tst_WebView::frameOf(const EVBaseViewController *screen) const
{
    return screenFrame(m_view->contentItem(), screen);
}

QQuickItem *tst_WebView::webView() const
{
    return findItemNamed(m_view->contentItem(), QStringLiteral("webView"));
}

bool tst_WebView::followTheLink(const WebViewController *page)
{
    const QPointer<const WebViewController> screen(page); // it may go with the tap
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(160, 200));
        if (QTest::qWaitFor([screen] { return !screen || screen->pageTitle() == u"Pressed"; },
                            1000))
            return true;
    }
    return false;
}

// The page comes from the server, its title reaches the screen, the loading overlay shows while
// it loads and goes once it has; nothing of the page is kept on disk.
void tst_WebView::showsThePageAndKeepsNothing()
{
    WebViewController *screen = open("/page");
    QVERIFY(screen);
    QCOMPARE(screen->title(), ls("lsWebExternPage"));
    QCOMPARE(screen->rightButtonImage(), kImageNavbarRefreshButtonKey);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Velari test page"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);
    QVERIFY(m_overlays.contains(Overlay::Loading));
    QCOMPARE(m_server->requestCount("/page"), 1);
    QCOMPARE(screen->zoomFactor(), 1.0);
    QVERIFY(webView());
    QCOMPARE(webView()->property("url").toUrl().path(), QStringLiteral("/page"));

    // A page that asks to keep a cookie and local data, in the same view.
    m_server->clear();
    runInThePage(QStringLiteral("location.href = '/keeps'"));
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Keeps"));
    QCOMPARE(m_server->requestCount("/keeps"), 1);
    QTest::qWait(500); // a profile on disk writes its cookies within moments
    QCOMPARE(filesUnder(m_storage.path()), QStringList());
}

void tst_WebView::refreshLoadsAgain()
{
    WebViewController *screen = open("/page");
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Velari test page"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);
    m_overlays.clear();

    tap(refreshButton());
    QTRY_COMPARE(m_server->requestCount("/page"), 2);
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);
    QCOMPARE(m_overlays.first(), Overlay::Loading);
}

// Without a network nothing is asked for and the failure shows; once the network is back the
// refresh button loads the page.
void tst_WebView::noNetworkShowsTheFailure()
{
    Reachability::sharedInstance().setOverride(Reachability::Status::NotReachable);
    WebViewController *screen = open("/page");
    QVERIFY(screen);
    QCOMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsConnectionFailureError"));
    QTest::qWait(300);
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(screen->pageURL().isEmpty());

    tap(refreshButton());
    QCOMPARE(screen->overlayText(), ls("lsConnectionFailureError"));
    QCOMPARE(m_server->requestCount(), 0);

    Reachability::sharedInstance().setOverride(Reachability::Status::ViaWWAN);
    tap(refreshButton());
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Velari test page"));
    QCOMPARE(m_server->requestCount("/page"), 1);
}

void tst_WebView::onlyTheServicesOwnCertificate_data()
{
    QTest::addColumn<QString>("served"); // "own", or "forged": a leaf of a key of its own that
                                         // claims the authority, with a copy of it appended
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the configured one") << "own" << true << true;
    QTest::newRow("another") << "own" << false << false;
    QTest::newRow("forged, ending in a copy of the authority") << "forged" << true << false;
}

// A page over https whose certificate no known authority signed shows only when the configured
// authority signed it; anything else is refused before anything is asked for.
void tst_WebView::onlyTheServicesOwnCertificate()
{
    QFETCH(QString, served);
    QFETCH(bool, configured);
    QFETCH(bool, shown);
    QTemporaryDir certificates;
    const QString own = certificates.filePath("own.pem");
    const QString other = certificates.filePath("other.pem");
    QVERIFY(TestServer::makeSelfSignedCertificate(own, certificates.filePath("own.key")));
    QVERIFY(TestServer::makeSelfSignedCertificate(other, certificates.filePath("other.key")));
    QString chain = own;
    QString key = certificates.filePath("own.key");
    if (served == u"forged") {
        // Same name as the authority, a key of the forger's.
        const QString impostor = certificates.filePath("impostor.pem");
        QVERIFY(TestServer::makeSelfSignedCertificate(impostor,
                                                      certificates.filePath("impostor.key")));
        const QString leaf = certificates.filePath("leaf.pem");
        key = certificates.filePath("leaf.key");
        QVERIFY(TestServer::makeCertificateSignedBy(
                leaf, key, impostor, certificates.filePath("impostor.key"), "IP:127.0.0.1"));
        QFile file(leaf);
        QVERIFY(file.open(QIODevice::Append));
        QFile authority(own);
        QVERIFY(authority.open(QIODevice::ReadOnly));
        file.write(authority.readAll());
        chain = leaf;
    }
    TestServer secure;
    QVERIFY(secure.listenTls(chain, key));
    secure.route("GET", "/page", html("Secure page"));
    const QString base = secure.url(QString()).toString();
    VELHosts::setOverride(base, base, configured ? own : other);
    if (!shown)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Refused a page whose certificate did not verify"));

    WebViewController *screen = open(secure.url("/page").toString());
    QVERIFY(screen);
    QTRY_VERIFY(m_overlays.contains(Overlay::Loading)
                && screen->overlayState() != Overlay::Loading);
    QCOMPARE(screen->pageTitle() == u"Secure page", shown);
    QCOMPARE(secure.requestCount("/page"), shown ? 1 : 0);
}

void tst_WebView::formsAreNeverSentOverPlainHttp_data()
{
    QTest::addColumn<bool>("secure");
    QTest::newRow("plain http") << false;
    QTest::newRow("https") << true;
}

// What a form holds (a password) never travels in the clear: the screen refuses to send it and
// says why; over https it goes.
void tst_WebView::formsAreNeverSentOverPlainHttp()
{
    QFETCH(bool, secure);
    std::unique_ptr<TestServer> tls = secure ? secureServer() : nullptr;
    TestServer *server = secure ? tls.get() : m_server.get();
    QVERIFY(server);
    server->route("GET", "/form",
                  html("Form",
                       "<form method=\"post\" action=\"/sent\">"
                       "<input type=\"password\" name=\"password\" value=\"secret\"></form>"));
    server->route("POST", "/sent", html("Sent"));
    WebViewController *screen = open(server->url("/form").toString());
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Form"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);

    runInThePage(QStringLiteral("document.forms[0].submit()"));
    if (secure) {
        QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Sent"));
        QCOMPARE(server->requestCount("/sent"), 1);
        return;
    }
    QTRY_COMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsInsecurePageError"));
    QCOMPARE(screen->pageTitle(), QStringLiteral("Form"));
    // The engine has moved past the refused form once a later page it may load is in.
    runInThePage(QStringLiteral("location.href = '/other'"));
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Other page"));
    QCOMPARE(server->requestCount("/sent"), 0);
}

void tst_WebView::formsNeverLeaveHttps_data()
{
    QTest::addColumn<QByteArray>("form"); // the form's attributes; %1 is the plain server's /sent
    // What the secure side answers to the form's post: a redirect to %1, or 0 when the form
    // goes there itself
    QTest::addColumn<int>("redirect");
    QTest::newRow("posted, answered 307 to http")
            << QByteArray("method=\"post\" action=\"/post\"") << 307;
    QTest::newRow("posted, answered 308 to http")
            << QByteArray("method=\"post\" action=\"/post\"") << 308;
    QTest::newRow("to http in a new window")
            << QByteArray("method=\"get\" target=\"_blank\" action=\"%1\"") << 0;
}

// A form on an https page whose fields would reach plain http some other way (a redirect that
// sends them again, a new window) is refused as a form to http is.
void tst_WebView::formsNeverLeaveHttps()
{
    QFETCH(QByteArray, form);
    QFETCH(int, redirect);
    std::unique_ptr<TestServer> tls = secureServer();
    QVERIFY(tls);
    const QByteArray plain = m_server->url("/sent").toEncoded();
    m_server->route("GET", "/sent", html("Sent"));
    m_server->route("POST", "/sent", html("Sent"));
    // The whole page is the submit button, so that a tap sends the form as a user would.
    tls->route("GET", "/form",
               html("Form",
                    "<form " + form.replace("%1", plain)
                            + "><input type=\"hidden\" name=\"password\" value=\"secret\">"
                              "<input type=\"submit\" value=\"send\""
                              " onmousedown=\"document.title = 'Pressed'\""
                              " style=\"display:block;width:100vw;height:100vh\"></form>"));
    TestResponse moved;
    moved.status = redirect;
    moved.headers = { { "Location", plain } };
    tls->route("POST", "/post", moved);
    WebViewController *screen = open(tls->url("/form").toString());
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Form"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);

    QVERIFY(followTheLink(screen));
    QTRY_COMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsInsecurePageError"));
    QCOMPARE(tls->requestCount("/post"), redirect ? 1 : 0);
    QCOMPARE(m_server->requestCount("/sent"), 0);
}

// A page that takes a credential (registration, a network's authorize page) loads only over
// https, and nothing it leads to leaves https.
void tst_WebView::credentialPagesOnlyOverHttps()
{
    WebViewController *plain = open("/page", false, true);
    QVERIFY(plain);
    QCOMPARE(plain->overlayState(), Overlay::Error);
    QCOMPARE(plain->overlayText(), ls("lsInsecurePageError"));
    QVERIFY(plain->pageURL().isEmpty());
    QCOMPARE(m_server->requestCount(), 0);
    navigation()->pop(false);

    std::unique_ptr<TestServer> tls = secureServer();
    QVERIFY(tls);
    // The registration page, with its password field, is one of them.
    const QUrl registration(LoginController::registrationUrl());
    QCOMPARE(registration.scheme(), "https");
    QCOMPARE(registration.port(), tls->port());
    tls->route("GET", "/page", html("Secure page"));
    WebViewController *screen = open(tls->url("/page").toString(), false, true);
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Secure page"));
    runInThePage("location.href = '" + m_server->url("/other").toString() + "'");
    QTRY_COMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsInsecurePageError"));
    QCOMPARE(m_server->requestCount("/other"), 0);
    QCOMPARE(screen->pageTitle(), QStringLiteral("Secure page"));
}

// A credential page whose link the server answers with a redirect to plain http stays on https.
void tst_WebView::credentialPagesAreNotRedirectedToHttp()
{
    std::unique_ptr<TestServer> tls = secureServer();
    QVERIFY(tls);
    tls->route("GET", "/page", html("Secure page"));
    TestResponse moved;
    moved.status = 302;
    moved.headers = { { "Location", m_server->url("/other").toEncoded() } };
    tls->route("GET", "/away", moved);
    WebViewController *screen = open(tls->url("/page").toString(), false, true);
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Secure page"));
    runInThePage(QStringLiteral("location.href = '/away'"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsInsecurePageError"));
    QCOMPARE(tls->requestCount("/away"), 1);
    QCOMPARE(m_server->requestCount("/other"), 0);
}

void tst_WebView::refusedSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("javascript") << "javascript:document.title='run'";
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("data") << "data:text/html,<title>data</title>";
    QTest::newRow("ftp") << "ftp://127.0.0.1/";
    QTest::newRow("own scheme") << "velari://activated?alias=li";
    QTest::newRow("no host") << "http:/page";
    QTest::newRow("empty") << "";
}

// A page of any scheme but http and https is never loaded, and the screen says so.
void tst_WebView::refusedSchemes()
{
    QFETCH(QString, url);
    QStringList handed;
    WebViewController::setApplicationLinkHandler([&handed](const QUrl &link) {
        handed << link.toString();
        return true;
    });
    WebViewController *screen = open(url);
    QVERIFY(screen);
    QCOMPARE(screen->overlayState(), Overlay::Error);
    QCOMPARE(screen->overlayText(), ls("lsUnsupportedLinkError"));
    QVERIFY(screen->pageURL().isEmpty());
    QTest::qWait(300);
    QCOMPARE(webView()->property("url").toUrl(), QUrl());
    QCOMPARE(screen->pageTitle(), QString());
    QCOMPARE(handed, QStringList());
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(navigation()->topController(), screen);
}

void tst_WebView::linksToOtherSchemesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("said"); // whether the screen says why (the engine refuses some itself)
    QTest::newRow("file") << "/file-link" << false;
    QTest::newRow("data") << "/data-link" << false;
    QTest::newRow("ftp") << "/other-scheme-link" << true;
    // The application takes none of them.
    QTest::newRow("own scheme, not taken") << "/app-link" << true;
}

// A tapped link to another scheme goes nowhere: the page stays.
void tst_WebView::linksToOtherSchemesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(bool, said);
    QStringList handed;
    WebViewController::setApplicationLinkHandler([&handed](const QUrl &link) {
        handed << link.scheme();
        return false;
    });
    WebViewController *screen = open(path);
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Link"));
    QTRY_COMPARE(screen->overlayState(), Overlay::Hidden);
    m_server->clear();

    QVERIFY(followTheLink(screen));
    if (said) {
        QTRY_COMPARE(screen->overlayState(), Overlay::Error);
        QCOMPARE(screen->overlayText(), ls("lsUnsupportedLinkError"));
    }
    QTest::qWait(500);
    QCOMPARE(screen->pageTitle(), QStringLiteral("Pressed"));
    QCOMPARE(webView()->property("url").toUrl().path(), path);
    QCOMPARE(m_server->requestCount(), m_server->requestCount("/favicon.ico"));
    QCOMPARE(navigation()->topController(), screen);
    // The application was asked about its own scheme, and said no.
    QCOMPARE(handed.contains(QStringLiteral("velari")), path == u"/app-link");
}

// The registration page hands the new account back with a link of the application's own scheme:
// the application takes it and the screen makes way for the login form.
void tst_WebView::applicationLinkGoesToTheApplication()
{
    QList<QUrl> handed;
    WebViewController::setApplicationLinkHandler([&handed](const QUrl &link) {
        if (link.scheme() != u"velari")
            return false;
        handed << link;
        return true;
    });
    QPointer<WebViewController> screen = open("/app-link");
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Link"));

    QVERIFY(followTheLink(screen));
    QTRY_COMPARE(handed.size(), 1);
    QCOMPARE(handed.first(), QUrl("velari://activated?alias=li%40velari.com"));
    QCOMPARE(navigation()->depth(), 1);
    QVERIFY(!screen || screen->overlayState() != Overlay::Error);
    QTRY_VERIFY(!screen);
}

void tst_WebView::widePageIsScaledToFit()
{
    WebViewController *screen = open("/wide");
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Wide"));
    const qreal fit = m_view->width() / 960.0;
    QTRY_VERIFY(qAbs(screen->zoomFactor() - fit) < 0.01);
    QTRY_VERIFY(qAbs(webView()->property("zoomFactor").toReal() - fit) < 0.01);

    // The next page is measured at its own size.
    runInThePage(QStringLiteral("location.href = '/page'"));
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Velari test page"));
    QTRY_COMPARE(screen->zoomFactor(), 1.0);
}

void tst_WebView::backArrow_data()
{
    QTest::addColumn<bool>("moveDown");
    QTest::newRow("standard") << false;
    QTest::newRow("move down") << true;
}

// The back arrow pops the screen; with the move-down type its whole frame goes down and off over
// half a second, otherwise it slides away sideways as every screen does.
void tst_WebView::backArrow()
{
    QFETCH(bool, moveDown);
    QPointer<WebViewController> screen = open("/page", moveDown);
    QVERIFY(screen);
    QTRY_COMPARE(screen->pageTitle(), QStringLiteral("Velari test page"));
    QPointer<QQuickItem> frame = frameOf(screen);
    QVERIFY(frame);
    qreal lowest = 0;
    connect(frame, &QQuickItem::yChanged, this,
            [&lowest, &frame] { lowest = std::max(lowest, frame->y()); });

    QElapsedTimer clock;
    clock.start();
    tap(backButton());
    QCOMPARE(navigation()->depth(), 1);
    QTRY_VERIFY(!frame);
    const qint64 took = clock.elapsed();
    QTRY_VERIFY(!screen); // released with its view
    if (moveDown) {
        QVERIFY2(lowest > m_view->height() * 0.9, qPrintable(QString::number(lowest)));
        QVERIFY2(took >= NavigationController::kTransitionMilliseconds - 50,
                 qPrintable(QString::number(took)));
    } else {
        QCOMPARE(lowest, 0.0);
    }
}

VELARI_WEBENGINE_TEST_MAIN(tst_WebView)
#include "tst_webview.moc"
