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

// How a test class starts: with or without a database, and whether its
// application starts in the program's locale (Chinese, Qt's texts loaded).
enum class Start { Plain, Database, AsProgram };

bool add(const char* name, Start start, Runner runner);

} // namespace SalesTestRegistry

#define SALES_TEST_REGISTER(TestObject, HowItStarts)                                               \
    namespace {                                                                                    \
    const bool registered##TestObject =                                                            \
        SalesTestRegistry::add(#TestObject, HowItStarts, [](int argc, char** argv) {               \
            TestObject test;                                                                       \
            return QTest::qExec(&test, argc, argv);                                                \
        });                                                                                        \
    }

// A test that needs no database.
#define SALES_TEST_MAIN(TestObject) SALES_TEST_REGISTER(TestObject, SalesTestRegistry::Start::Plain)

// A test that runs once per backend (CTest registers it twice).
#define SALES_DB_TEST_MAIN(TestObject)                                                             \
    SALES_TEST_REGISTER(TestObject, SalesTestRegistry::Start::Database)

// A test without a database whose application starts as the program's does:
// the locale prepared before the application exists, Qt's texts loaded after.
#define SALES_PROGRAM_TEST_MAIN(TestObject)                                                        \
    SALES_TEST_REGISTER(TestObject, SalesTestRegistry::Start::AsProgram)
