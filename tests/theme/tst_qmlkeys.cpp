#include "theme/VELSkin.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

// A skin key misspelt in a view is a blank picture or the default colour on screen, and nothing
// else notices: every key the views name must be in the skin.
class tst_QmlKeys : public QObject
{
    Q_OBJECT

private slots:
    void keysNamedByTheViewsResolve_data();
    void keysNamedByTheViewsResolve();
};

void tst_QmlKeys::keysNamedByTheViewsResolve_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    const QRegularExpression named(
            QStringLiteral(R"re(image://skin/(\w+)|Theme\.(color|font)\("(\w+)"\))re"));
    QDirIterator files(QStringLiteral(VELARI_SOURCE_DIR "/src"), { QStringLiteral("*.qml") },
                       QDir::Files, QDirIterator::Subdirectories);
    int found = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &match : named.globalMatch(text)) {
            const bool image = !match.captured(1).isEmpty();
            const QString kind = image ? QStringLiteral("image") : match.captured(2);
            const QString key = image ? match.captured(1) : match.captured(3);
            QTest::addRow("%s %s in %s", qPrintable(kind), qPrintable(key),
                          qPrintable(QFileInfo(file.fileName()).fileName()))
                    << kind << key;
            ++found;
        }
    }
    QVERIFY(found > 20); // the views were found at all
}

void tst_QmlKeys::keysNamedByTheViewsResolve()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    VELDefaultSkin skin;
    if (kind == u"image")
        QVERIFY(!skin.imageWithKey(key).isNull());
    else if (kind == u"color")
        QVERIFY(skin.colorWithKey(key).has_value());
    else
        QVERIFY(skin.fontWithKey(key).has_value());
}

QTEST_MAIN(tst_QmlKeys)
#include "tst_qmlkeys.moc"
