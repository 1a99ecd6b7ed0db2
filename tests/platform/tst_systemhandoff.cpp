/*
 * Tests how DesktopHandlers picks the desktop application for a URL scheme and builds its command,
 * and checks that SystemHandoff::openUrl starts that application only for URLs it accepts. Each
 * test fills an XdgTree first and then calls the code under test, so the tree must exist before
 * any lookup; init builds a fresh one and cleanup discards it. The tests read what a handler added
 * with addRecordingHandler was started with through XdgTree::recorded, and they poll for it
 * because the handler runs as a separate process.
 */
#include "XdgTree.h"
#include "platform/DesktopHandlers.h"
#include "platform/SystemHandoff.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using Setup = std::function<void(XdgTree &)>;
// Registers the setup callback type with Qt's meta-type system so that a QTest data column can
// hold it; each row carries a lambda that shapes the tree before the lookup runs.
Q_DECLARE_METATYPE(Setup)

// Which application the desktop opens a type with, and URLs handed to it.
class tst_SystemHandoff : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultApplication_data();
    void defaultApplication();
    void schemeHandlerIgnoresCase();
    void mailtoReachesItsApplication();
    void refusedUrls_data();
    void refusedUrls();
    void commandFromExecLine_data();
    void commandFromExecLine();
    void withoutDisplayTheAssociatedApplicationRunsNotABrowser();

private:
    // init recreates this before every test function and data row, and cleanup releases it, so no
    // application, default or association carries over from one row to the next.
    std::unique_ptr<XdgTree> m_tree;
};

void tst_SystemHandoff::init()
{
    m_tree = std::make_unique<XdgTree>();
    // Stops the test before any row runs against a tree that reports itself unusable.
    QVERIFY(m_tree->isValid());
}

void tst_SystemHandoff::cleanup()
{
    // Released here rather than at the next init, so the tree is also gone after the last test.
    m_tree.reset();
}

void tst_SystemHandoff::defaultApplication_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("expected"); // the desktop file's name; empty: none

    // Every row looks up this one scheme type. Entries that use /bin/true pass the executable
    // check that the missing-program row fails, and %u marks where the URL goes.
    const QString mail = QStringLiteral("x-scheme-handler/mailto");
    const QString program = QStringLiteral("/bin/true %u");
    // Two applications claim the type, and the explicit default picks the second even though
    // mail.desktop was added first.
    QTest::newRow("default of the user") << Setup([=](XdgTree &tree) {
        tree.addApplication("mail.desktop", { mail }, program);
        tree.addApplication("other.desktop", { mail }, program);
        tree.setDefault(mail, "other.desktop");
    }) << "other.desktop";
    QTest::newRow("nothing at all") << Setup([](XdgTree &) {}) << "";
    // With no default set, the lookup falls back to an application whose own type list names the
    // scheme; viewer.desktop lists only text/plain, so it is passed over.
    QTest::newRow("no default: an application that names the type") << Setup([=](XdgTree &tree) {
        tree.addApplication("viewer.desktop", { "text/plain" }, program);
        tree.addApplication("mail.desktop", { "text/plain", mail }, program);
    }) << "mail.desktop";
    // A default for a different scheme type has no effect on the mailto lookup.
    QTest::newRow("another scheme's application does not count") << Setup([=](XdgTree &tree) {
        tree.addApplication("sms.desktop", { "x-scheme-handler/sms" }, program);
        tree.setDefault("x-scheme-handler/sms", "sms.desktop");
    }) << "";
    QTest::newRow("a default that is not installed gives way to the next")
            << Setup([=](XdgTree &tree) {
                   tree.addApplication("second.desktop", {}, program);
                   // The default value is a semicolon list. The first ID has no installed entry,
                   // so the next one, second.desktop, wins even though its entry lists no types.
                   tree.setDefault(mail, "gone.desktop;second.desktop;");
               })
            << "second.desktop";
    // A default whose Exec program does not exist is dropped, and with no other candidate the
    // result is empty.
    QTest::newRow("a default whose program is missing") << Setup([=](XdgTree &tree) {
        tree.addApplication("broken.desktop", { mail }, "/no/such/program %u");
        tree.setDefault(mail, "broken.desktop");
    }) << "";
    QTest::newRow("a program found on the path") << Setup([=](XdgTree &tree) {
        // A quoted bare program name is searched for on PATH, so sh is accepted without an
        // absolute path.
        tree.addApplication("sh.desktop", {}, "\"sh\" -c true");
        tree.setDefault(mail, "sh.desktop");
    }) << "sh.desktop";
    QTest::newRow("a hidden application") << Setup([=](XdgTree &tree) {
        // Hidden=true makes the entry count as absent even when it is the explicit default.
        tree.addApplication("mail.desktop", { mail }, program, { "Hidden=true" });
        tree.setDefault(mail, "mail.desktop");
    }) << "";
    // The same ID exists in two places. The copy added without a directory shadows the one under
    // dataDir, and because that copy is hidden the lookup finds nothing.
    QTest::newRow("the user's hidden copy hides the system's") << Setup([=](XdgTree &tree) {
        tree.addApplication("mail.desktop", { mail }, program, {}, tree.dataDir());
        tree.addApplication("mail.desktop", { mail }, program, { "Hidden=true" });
    }) << "";
    QTest::newRow("a failing TryExec") << Setup([=](XdgTree &tree) {
        // A TryExec naming a missing program disqualifies the entry even though its Exec program
        // exists.
        tree.addApplication("mail.desktop", { mail }, program, { "TryExec=/no/such/program" });
    }) << "";
    QTest::newRow("not an application") << Setup([=](XdgTree &tree) {
        // Only entries of type Application can handle a scheme, so a Link entry is ignored.
        tree.addApplication("link.desktop", { mail }, program, { "Type=Link" });
    }) << "";
    QTest::newRow("an association the user removed") << Setup([=](XdgTree &tree) {
        tree.addApplication("mail.desktop", { mail }, program, {}, tree.dataDir());
        // A Removed Associations line cancels the type that the system entry lists itself, which
        // leaves no handler.
        tree.addAssociation("Removed Associations", mail, "mail.desktop");
    }) << "";
    QTest::newRow("an association the user added") << Setup([=](XdgTree &tree) {
        // An Added Associations line makes an entry that lists no types a candidate.
        tree.addApplication("added.desktop", {}, program);
        tree.addAssociation("Added Associations", mail, "added.desktop");
    }) << "added.desktop";
    QTest::newRow("the system's default") << Setup([=](XdgTree &tree) {
        // Defaults written under configDir are consulted when the user has set none.
        tree.addApplication("mail.desktop", {}, program, {}, tree.dataDir());
        tree.setDefault(mail, "mail.desktop", tree.configDir());
    }) << "mail.desktop";
    QTest::newRow("the user's default before the system's") << Setup([=](XdgTree &tree) {
        tree.addApplication("mine.desktop", {}, program);
        tree.addApplication("system.desktop", {}, program, {}, tree.dataDir());
        tree.setDefault(mail, "system.desktop", tree.configDir());
        // With defaults at both levels, the row expects the user's list to win.
        tree.setDefault(mail, "mine.desktop");
    }) << "mine.desktop";
    QTest::newRow("a default in the data directory's list") << Setup([=](XdgTree &tree) {
        tree.addApplication("mail.desktop", {}, program, {}, tree.dataDir());
        // A mimeapps list inside a data directory's applications folder is also read.
        tree.setDefault(mail, "mail.desktop", tree.dataDir() + "/applications");
    }) << "mail.desktop";
    QTest::newRow("the desktop's own list first") << Setup([=](XdgTree &tree) {
        tree.addApplication("generic.desktop", {}, program);
        tree.addApplication("desktop.desktop", {}, program);
        tree.setDefault(mail, "generic.desktop");
        // A list whose file name carries a desktop prefix sits beside the generic list, and the
        // row expects the entry it names to beat the generic default.
        QFile list(tree.configHome() + "/x-generic-mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/mailto=desktop.desktop\n");
    }) << "desktop.desktop";
    QTest::newRow("a vendor's subdirectory") << Setup([=](XdgTree &tree) {
        tree.addApplication("vendor/mail.desktop", {}, program);
        // An entry in a subdirectory is known by an ID that joins the directory and file name with
        // a dash, so vendor-mail.desktop finds vendor/mail.desktop.
        tree.setDefault(mail, "vendor-mail.desktop");
    }) << "mail.desktop";
    QTest::newRow("an ID that is a path") << Setup([=](XdgTree &tree) {
        tree.addApplication("mail.desktop", {}, program, {}, tree.dataDir());
        // An ID containing a relative path is not resolved, even though the file it points to
        // exists.
        tree.setDefault(mail, "../applications/mail.desktop");
    }) << "";
}

void tst_SystemHandoff::defaultApplication()
{
    QFETCH(Setup, setup);
    QFETCH(QString, expected);
    setup(*m_tree);
    const QString found = DesktopHandlers::defaultApplication("x-scheme-handler/mailto");
    // Only the file name is compared, so the directory in which the entry was found does not
    // matter; the next check requires hasSchemeHandler to report a handler exactly when an entry
    // was found.
    QCOMPARE(QFileInfo(found).fileName(), expected);
    QCOMPARE(DesktopHandlers::hasSchemeHandler("mailto"), !expected.isEmpty());
}

void tst_SystemHandoff::schemeHandlerIgnoresCase()
{
    // No default is set, so an entry that lists the type is enough, as in the fallback row.
    m_tree->addApplication("sms.desktop", { "x-scheme-handler/sms" }, "/bin/true %u");
    // The scheme is matched regardless of case, and an empty scheme never has a handler.
    QVERIFY(DesktopHandlers::hasSchemeHandler("SMS"));
    QVERIFY(!DesktopHandlers::hasSchemeHandler("mailto"));
    QVERIFY(!DesktopHandlers::hasSchemeHandler(QString()));
}

// The desktop's mail application is started with the whole URL, escapes and all.
void tst_SystemHandoff::mailtoReachesItsApplication()
{
    const QString output = m_tree->addRecordingHandler("mailto");
    // The query holds multi-byte escapes and escaped separators inside the body, and every one of
    // them must arrive unchanged.
    const QByteArray url = "mailto:li@example.com?subject=%E6%B4%BB%E5%8A%A8&body=a%26b%3Dc%0Ad";
    QVERIFY(SystemHandoff::openUrl(QUrl::fromEncoded(url)));
    // Polls for up to 15 seconds because the handler runs as its own process; the recorded bytes
    // must equal the encoded URL, so nothing was decoded or re-encoded on the way.
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output), url, 15000);
}

void tst_SystemHandoff::refusedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("unknown scheme") << "evil://run?x=1";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("our own scheme") << "velari://activated?alias=x";
    // This test installs no handler for sms, so the row checks refusal of a scheme with nothing to
    // start.
    QTest::newRow("a known scheme nobody takes") << "sms:10086?body=x";
    // An empty string has an empty scheme, so no handler is installed for it either.
    QTest::newRow("empty") << "";
}

// Refused URLs start nothing, even where the desktop would take them.
void tst_SystemHandoff::refusedUrls()
{
    QFETCH(QString, url);
    const QString scheme = QUrl(url).scheme();
    // Every row with a scheme other than sms gets a recording handler, so a URL that was wrongly
    // accepted would leave its output file behind.
    const QString refused = scheme.isEmpty() || scheme == u"sms"
            ? QString()
            : m_tree->addRecordingHandler(scheme);
    QVERIFY(!SystemHandoff::openUrl(QUrl(url)));

    // Something that is handed over afterwards arrives; the refused one never did.
    const QString output = m_tree->addRecordingHandler("mailto");
    // The later mailto handoff is awaited first, which gives a handler for the refused URL time to
    // have run before its output is checked for absence.
    QVERIFY(SystemHandoff::openUrl(QUrl("mailto:a@b.c")));
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(output), "mailto:a@b.c", 15000);
    if (!refused.isEmpty())
        QVERIFY(!QFileInfo::exists(refused));
}

void tst_SystemHandoff::commandFromExecLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected"); // with "URL" for the URL, "FILE" for the entry

    // %u becomes the URL as a single argument.
    QTest::newRow("one URL") << "/bin/true %u" << QStringList{ "/bin/true", "URL" };
    // %U takes the one URL, and %F, a file list, is dropped because there are no files.
    QTest::newRow("URL list, files dropped")
            << "/bin/true --new %U %F" << QStringList{ "/bin/true", "--new", "URL" };
    // An Exec line with no field code gets the URL appended as the last argument.
    QTest::newRow("no place for it: appended") << "/bin/true" << QStringList{ "/bin/true", "URL" };
    // Quotes group words into one argument and are removed, and a quoted %u still becomes the URL.
    QTest::newRow("quoted arguments")
            << R"(/bin/true "two words" "%u")" << QStringList{ "/bin/true", "two words", "URL" };
    // Using the Name and Icon lines added below, %c becomes Mail, %% a literal percent, %k the
    // entry's path, and %i the pair --icon and mail-app.
    QTest::newRow("other codes") << "/bin/true --title=%c %% %k %i %u"
                                 << QStringList{ "/bin/true", "--title=Mail", "%",  "FILE",
                                                 "--icon",    "mail-app",     "URL" };
    // A code inside an argument is no place for a URL: a shell never sees it.
    QTest::newRow("code inside an argument")
            << R"(/bin/sh -c "echo %u")" << QStringList{ "/bin/sh", "-c", "echo ", "URL" };
    // A program that cannot be found yields an empty command rather than a partial one.
    QTest::newRow("nothing to run") << "/no/such/program %u" << QStringList{};
}

void tst_SystemHandoff::commandFromExecLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    // The path this returns replaces FILE in the expectations, and the Name and Icon lines feed
    // the other-codes row.
    const QString entry = m_tree->addApplication("mail.desktop", { "x-scheme-handler/mailto" },
                                                 exec, { "Name=Mail", "Icon=mail-app" });
    // The query holds escaped characters, and the command must carry the fully encoded URL, so
    // they stay escaped inside one argument.
    const QUrl url = QUrl::fromEncoded("mailto:a@b.c?body=%24(id)%3B%27");
    for (QString &part : expected) {
        if (part == u"URL")
            part = url.toString(QUrl::FullyEncoded);
        else if (part == u"FILE")
            part = entry;
    }
    QCOMPARE(DesktopHandlers::commandFor(entry, url), expected);
}

// With no display a generic opener gives URLs to text browsers; the application the desktop
// associates with the scheme is started instead, with the URL as one argument as it is.
void tst_SystemHandoff::withoutDisplayTheAssociatedApplicationRunsNotABrowser()
{
    // Clearing both display variables sends the handoff down its no-display path.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    const QString browsed = m_tree->dataHome() + "/browsed";
    const QString browser = m_tree->dataHome() + "/browser.sh";
    const QString handled = m_tree->dataHome() + "/handled";
    // The handler's path contains a space, so it only works if the quoted program reaches exec as
    // one argument.
    const QString handler = m_tree->dataHome() + "/mail handler.sh";
    for (const auto &[script, output] :
         { std::pair(browser, browsed), std::pair(handler, handled) }) {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each script prints its arguments one per line into a temporary file and then renames it,
        // so the poller never reads a half-written output.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done "
                                  "> '%1.part' && mv '%1.part' '%1'\n")
                           .arg(output)
                           .toUtf8());
        file.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The fake browser is offered through BROWSER and under the usual browser command names on
    // PATH, so any fallback to a browser would create the browsed file.
    qputenv("BROWSER", QFile::encodeName(browser));
    for (const char *name : { "www-browser", "x-www-browser" })
        QVERIFY(QFile::link(browser, m_tree->dataHome() + "/" + name));
    const QByteArray path = qgetenv("PATH");
    // Restores PATH when the test returns, even after a failed check.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(m_tree->dataHome()) + ":" + path);
    m_tree->addApplication("mail.desktop", { "x-scheme-handler/mailto" },
                           "\"" + handler + "\" --compose %u");
    m_tree->setDefault("x-scheme-handler/mailto", "mail.desktop");

    // The query escapes spaces, quotes and a command substitution, and the handler must receive
    // them still escaped, after its --compose argument.
    const QByteArray url = "mailto:li@example.com?subject=a%20b&body=%24(touch%20x)%3B%27%22";
    QVERIFY(SystemHandoff::openUrl(QUrl::fromEncoded(url)));
    // One line per argument, so exactly two arguments arrived: the option and the whole URL.
    QTRY_COMPARE_WITH_TIMEOUT(XdgTree::recorded(handled), "--compose\n" + url + "\n", 15000);
    // Checked only after the handler's output appears, and the browser's output must not exist.
    QVERIFY(!QFileInfo::exists(browsed));
}

QTEST_MAIN(tst_SystemHandoff)
#include "tst_systemhandoff.moc"
