#pragma once

#include "shell/WebEngineSetup.h"

#include <QGuiApplication>
#include <QTest>

// QTEST_MAIN for tests that show web pages: Qt WebEngine is readied before the application is
// made, as it must be. The test links velari_webengine.
#define VELARI_WEBENGINE_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        WebEngineSetup::initialize(); \
        QGuiApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }
