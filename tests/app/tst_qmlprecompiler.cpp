#include "app/QmlPrecompiler.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

// QML compiled ahead on the engine's loader thread, for a window made later.
class tst_QmlPrecompiler : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceEveryFileIsCompiled();
};

namespace {

QUrl write(const QTemporaryDir &directory, const QString &name, const QByteArray &qml)
{
    QFile file(directory.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

// Waiting starts before anything is compiled; what waits runs from the event loop once both the
// good file and the broken one are through, and a later load finds each as it ended.
void tst_QmlPrecompiler::runsOnceEveryFileIsCompiled()
{
    QTemporaryDir directory;
    const QUrl good = write(directory, "Good.qml",
                            "import QtQuick\nimport QtQuick.Controls\nItem { Button {} }\n");
    const QUrl broken = write(directory, "Broken.qml", "import QtQuick\nItem { noSuch: 1 }\n");
    QVERIFY(!good.isEmpty() && !broken.isEmpty());
    QQmlEngine engine;
    QmlPrecompiler precompiled(engine, { good, broken });
    QVERIFY(!precompiled.isDone());

    QList<QQmlComponent::Status> seen;
    precompiled.whenDone([&] {
        // Made here, these do not wait: each file is already where it ended.
        seen << QQmlComponent(&engine, good).status() << QQmlComponent(&engine, broken).status();
    });
    QVERIFY(seen.isEmpty());
    QTRY_COMPARE(seen, (QList{ QQmlComponent::Ready, QQmlComponent::Error }));
    QVERIFY(precompiled.isDone());

    bool atOnce = false;
    precompiled.whenDone([&] { atOnce = true; });
    QVERIFY(atOnce);
    QTest::qWait(50);
    QCOMPARE(seen.size(), 2);
}

QTEST_MAIN(tst_QmlPrecompiler)
#include "tst_qmlprecompiler.moc"
