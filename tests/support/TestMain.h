#pragma once

#include "support/TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Every test runs on the offscreen platform with a data folder of its own.
#define SALES_TEST_MAIN_BODY(TestObject, Guard)                                                    \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QTemporaryDir home;                                                                        \
        qputenv("SALES_HOME", home.path().toUtf8());                                               \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        Guard TestObject test;                                                                     \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#define SALES_NO_GUARD

// A test that needs no database.
#define SALES_TEST_MAIN(TestObject) SALES_TEST_MAIN_BODY(TestObject, SALES_NO_GUARD)

// A test that runs once per backend (CTest registers it twice).
#define SALES_DB_TEST_GUARD                                                                        \
    {                                                                                              \
        QString why;                                                                               \
        if (TestDatabase::unavailable(&why)) {                                                     \
            qWarning("SKIP: %s", qPrintable(why));                                                 \
            return 0;                                                                              \
        }                                                                                          \
    }
#define SALES_DB_TEST_MAIN(TestObject) SALES_TEST_MAIN_BODY(TestObject, SALES_DB_TEST_GUARD)
