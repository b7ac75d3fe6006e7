#pragma once

#include "support/TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The tests of one folder share one executable (one link step instead of one
// per file); each test class registers itself under its name and CTest runs
// the executable once per class (and backend) with the class name first.
namespace SalesTestRegistry {

using Runner = std::function<int(int argc, char** argv)>;

bool add(const char* name, bool needsDatabase, Runner runner);

} // namespace SalesTestRegistry

#define SALES_TEST_REGISTER(TestObject, NeedsDatabase)                                             \
    namespace {                                                                                    \
    const bool registered##TestObject =                                                            \
        SalesTestRegistry::add(#TestObject, NeedsDatabase, [](int argc, char** argv) {             \
            TestObject test;                                                                       \
            return QTest::qExec(&test, argc, argv);                                                \
        });                                                                                        \
    }

// A test that needs no database.
#define SALES_TEST_MAIN(TestObject) SALES_TEST_REGISTER(TestObject, false)

// A test that runs once per backend (CTest registers it twice).
#define SALES_DB_TEST_MAIN(TestObject) SALES_TEST_REGISTER(TestObject, true)
