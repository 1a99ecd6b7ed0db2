#include "StandIn.h"

#include "ProcessTree.h"
#include "api/VELEventArray.h"
#include "api/VELHosts.h"
#include "api/VELOAuthService.h"
#include "api/VELService.h"
#include "api/VelariQueryEvent.h"
#include "api/VelariQueryPeople.h"
#include "platform/PassPackage.h"
#include "sharing/SharingAuthorization.h"
#include "sharing/SinaweiboAuthorization.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

// m_ownDirectory is declared before m_dataDirectory, so the temporary directory already exists
// when its path is used here; an empty argument gives "<temporary dir>/service".
StandIn::StandIn(const QString &dataDirectory)
    : m_dataDirectory(dataDirectory.isEmpty() ? m_ownDirectory.path() + QStringLiteral("/service")
                                              : dataDirectory)
{ }

StandIn::~StandIn()
{
    // Runs before the members are destroyed, so the server has ended before the temporary
    // directory holding its data and log is removed.
    stop();
}

bool StandIn::start(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(VELARI_SERVER_PATH));
    // Port 0 for both listeners lets the server pick free ports, which it then reports on stdout;
    // caller arguments come last.
    m_process.setArguments(
            QStringList{ "--data-dir", m_dataDirectory, "--port", "0", "--tls-port", "0" }
            + arguments);
    // Must precede start(): the child is tied to this process's lifetime only at launch.
    ProcessTree::endWithThisProcess(m_process);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    static const QRegularExpression listening(
            QStringLiteral("listening (http://\\S+) (https://\\S+) ca=(\\S+)"));
    // Seeding a fresh directory and making its certificate take a moment.
    QDeadlineTimer deadline(20000);
    QByteArray output;
    // Reads until the first whole line, the 20 s deadline runs out, or the server exits, whichever
    // comes first.
    while (!output.contains('\n') && !deadline.hasExpired()
           && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        output += m_process.readAllStandardOutput();
    }
    // Kept so a failed start can be diagnosed through errorOutput().
    m_errors = QString::fromLocal8Bit(m_process.readAllStandardError());
    const QRegularExpressionMatch match = listening.match(QString::fromLocal8Bit(output));
    if (!match.hasMatch())
        return false;
    m_httpUrl = match.captured(1);
    m_httpsUrl = match.captured(2);
    m_certificatePath = match.captured(3);
    static const QRegularExpression passCa(QStringLiteral(" pass-ca=(\\S+)"));
    // The pass CA is optional in that line; without it the capture, and so passCaPath(), is empty.
    m_passCaPath = passCa.match(QString::fromLocal8Bit(output)).captured(1);
    return true;
}

void StandIn::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, then kill after 5 s if the server has not exited.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void StandIn::configureClient() const
{
    // Relies on the URLs and CA path that start() parsed; before a successful start they are
    // empty.
    VELHosts::setOverride(m_httpUrl, m_httpsUrl, m_certificatePath);
    PassPackage::setTrustedCertificatePath(m_passCaPath);
    VELService &service = VELService::sharedInstance();
    service.setClientId(clientId());
    service.setClientSecret(clientSecret());
    // As at a launch: HTTPS while a valid login is stored.
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(service.isValid()));
}

bool StandIn::startWithRequestLog(const QStringList &arguments)
{
    // The log goes in this object's own temporary directory even when a data directory was given,
    // so it is removed with the object.
    m_requestLog = m_ownDirectory.filePath(QStringLiteral("requests.jsonl"));
    return start(QStringList{ QStringLiteral("--request-log"), m_requestLog } + arguments);
}

QList<QJsonObject> StandIn::loggedRequests() const
{
    QList<QJsonObject> requests;
    QFile file(m_requestLog);
    // Nothing is logged unless startWithRequestLog() was used, and an unreadable file gives an
    // empty list too.
    if (m_requestLog.isEmpty() || !file.open(QIODevice::ReadOnly))
        return requests;
    while (!file.atEnd())
        requests << QJsonDocument::fromJson(file.readLine()).object();
    return requests;
}

VELHttpRequest::Ptr
StandIn::exchange(const std::function<VELHttpRequest::Ptr(VELHttpRequest::Callback)> &send)
{
    bool done = false;
    // The callback only raises the flag; the reply itself is read from the returned request.
    VELHttpRequest::Ptr request = send([&done](VELHttpRequest &) { done = true; });
    const QDeadlineTimer deadline(15000);
    // Spins the event loop in 50 ms slices so the client's network replies are delivered on this
    // thread.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!done)
        qWarning("no reply within 15 s");
    // On timeout the request is still returned, unfinished, so the caller sees whatever it holds.
    return request;
}

VELHttpRequest::Ptr StandIn::get(const VELQuery &query)
{
    return exchange(
            [&](auto callback) { return VELService::sharedInstance().get(query, callback); });
}

QJsonObject StandIn::sampleOrder() const
{
    // Logs in first because the ticket query needs the account's token.
    if (!logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")))
        return {};
    return QJsonDocument::fromJson(get(VelariQueryPeople::queryForMyTickets())->responseData())
            .object()
            .value("orders")
            .toArray()
            .first()
            .toObject();
}

VELEventPtr StandIn::sampleParticipatedEvent() const
{
    if (!logIn(QStringLiteral("xiaoming@velari.com"), QStringLiteral("velari2026")))
        return {};
    const auto participated = VELObject::objectWithString<VELEventArray>(
            get(VelariQueryEvent::queryForParticipatedEventsByPeopleUid(
                        QStringLiteral("1001"), std::nullopt, QStringLiteral("ongoing")))
                    ->responseString());
    return participated && participated->count() > 0 ? participated->objectArray().first()
                                                     : VELEventPtr();
}

bool StandIn::logIn(const QString &username, const QString &password) const
{
    VELOAuthService &oauth = VELOAuthService::sharedInstance();
    // Set on every call, since the OAuth service is a shared instance that other tests may have
    // reconfigured.
    oauth.setClientId(clientId());
    oauth.setClientSecret(clientSecret());
    oauth.setAuthorizationURL(VELHosts::tokenURL());
    oauth.setCallbackURL(VELHosts::callbackURL());
    exchange([&](auto callback) { return oauth.validateUsername(username, password, callback); });
    VELService &service = VELService::sharedInstance();
    // Repeats the launch-time choice: once the login is valid the API base becomes the HTTPS one.
    service.setApiBaseUrlString(VELHosts::apiBaseUrlString(service.isValid()));
    return service.isValid();
}

VELEventPtr StandIn::findEvent(const QString &locId,
                               const std::function<bool(const VELEvent &)> &matches) const
{
    // Pages of 20 at offsets 0, 20, …, 580: at most 30 requests and 600 events.
    for (int start = 0; start < 600; start += 20) {
        const auto request = exchange([&](auto callback) {
            return VELService::sharedInstance().get(
                    VelariQueryEvent::queryForEventsByLocation(locId, QString(), start), callback);
        });
        const auto page = VELObject::objectWithString<VELEventArray>(request->responseString());
        // An empty or unparsable page ends the search, as the list has run out.
        if (!page || page->objectArray().isEmpty())
            return nullptr;
        for (const VELEventPtr &event : page->objectArray())
            if (matches(*event))
                return event;
    }
    return nullptr;
}

QString StandIn::clientId()
{
    // Compile-time registration values given by the build.
    return QStringLiteral(VELARI_API_CLIENT_ID);
}

QString StandIn::clientSecret()
{
    return QStringLiteral(VELARI_API_CLIENT_SECRET);
}

StandIn::Page StandIn::browse(const QUrl &url, const QByteArray &form)
{
    // A manager per call keeps each request independent of cookies or connections left by earlier
    // ones.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setSslConfiguration(VELHosts::sslConfiguration(url));
    // Manual redirects make a 302 come back as is, with its Location, instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // A null form means GET; an empty but non-null form still POSTs, with an empty body.
    QNetworkReply *reply = form.isNull() ? manager.get(request) : manager.post(request, form);
    // After 10 s without a finished reply, an empty Page (status 0) is returned.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        return {};
    Page page{ reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
               QString::fromUtf8(reply->rawHeader("Location")), reply->readAll() };
    reply->deleteLater();
    return page;
}

StandIn::Page StandIn::signInOnSinaPage(SinaweiboAuthorization &authorization,
                                        const QString &account, const QString &password,
                                        const QString &action) const
{
    const std::optional<QUrl> page = authorization.requestWithRedirectUri(
            VELHosts::sinaRedirectUrl(), sinaSecret(), QString());
    // Put to the authorization first, as the web view would do, so a page it refuses to load is
    // never fetched.
    if (!page || !authorization.shouldStartLoadWithRequest(*page, "GET", {}))
        return {};
    const Page shown = browse(*page);
    // Only a login page with a password field is filled in; anything else ends with an empty Page.
    if (shown.status != 200 || !shown.body.contains("name=\"passwd\""))
        return {};
    QUrlQuery form;
    const QUrlQuery asked(*page);
    // The four OAuth parameters are copied, decoded, from the authorize URL's query and encoded
    // again below as the form body.
    for (const char *field : { "client_id", "redirect_uri", "state", "response_type" })
        form.addQueryItem(field, asked.queryItemValue(field, QUrl::FullyDecoded));
    form.addQueryItem("userId", account);
    form.addQueryItem("passwd", password);
    form.addQueryItem("action", action);
    const QUrl target(VELHosts::sinaApiBaseUrlString() + "/oauth2/authorize");
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    // The form's POST is put to the authorization too, with its body, before it is sent.
    if (!authorization.shouldStartLoadWithRequest(target, "POST", body))
        return {};
    return browse(target, body);
}

StandIn::Page StandIn::signInOnPage(SharingAuthorization &authorization, const QUrl &page,
                                    const QList<QPair<QString, QString>> &fields)
{
    if (!authorization.shouldStartLoadWithRequest(page, "GET", {}))
        return {};
    const Page shown = browse(page);
    const QString html = QString::fromUtf8(shown.body);
    static const QRegularExpression formTag(
            QStringLiteral("<form method=\"post\" action=\"([^\"]*)\""));
    static const QRegularExpression hiddenInput(
            QStringLiteral("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">"));
    const QRegularExpressionMatch form = formTag.match(html);
    if (shown.status != 200 || !form.hasMatch())
        return {};
    // "&amp;" is replaced last so an escaped entity survives: "&amp;lt;" becomes "&lt;", not "<".
    const auto unescaped = [](QString text) {
        return text.replace("&quot;", "\"")
                .replace("&lt;", "<")
                .replace("&gt;", ">")
                .replace("&amp;", "&");
    };
    QByteArray body;
    // Builds an urlencoded body: "a b" and "c&d" give "a%20b=c%26d", joined to earlier pairs with
    // "&".
    const auto add = [&body](const QString &name, const QString &value) {
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '='
                + QUrl::toPercentEncoding(value);
    };
    // Hidden fields come first, in page order, followed by the caller's fields.
    for (const QRegularExpressionMatch &input : hiddenInput.globalMatch(html))
        add(unescaped(input.captured(1)), unescaped(input.captured(2)));
    for (const auto &[name, value] : fields)
        add(name, value);
    const QUrl target = page.resolved(QUrl(unescaped(form.captured(1))));
    if (!authorization.shouldStartLoadWithRequest(target, "POST", body))
        return {};
    return browse(target, body);
}

bool StandIn::bindSinaAccount() const
{
    // Records the authorization's finish, which comes through its delegate after the token
    // exchange, not from this call.
    struct Listener : SharingAuthorizationDelegate
    {
        bool finished = false;
        void authorizationDidFinish(SharingAuthorization *) override { finished = true; }
    } listener;
    SinaweiboAuthorization authorization(sinaClientId(), sinaSecret());
    authorization.setDelegate(&listener);
    const Page redirect
            = signInOnSinaPage(authorization, QStringLiteral("velari_xiaoming"), "weibo2026");
    // Success needs a 302 whose target the authorization declines to load in the web view; that
    // target is what carries the result back to it.
    if (redirect.status != 302
        || authorization.shouldStartLoadWithRequest(QUrl(redirect.location), "GET", {}))
        return false;
    // Waits up to 10 s for the delegate to report the finish.
    return QTest::qWaitFor([&listener] { return listener.finished; }, 10000);
}
