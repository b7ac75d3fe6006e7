/*
 * Tests the account-set configuration rules that need no database. They split and read
 * comma-separated lines item by item, turn lines into RecBook records and connection parameters,
 * and seal passwords with SecretBox on write and open them on read. They load and save the whole
 * file through AccountSetFile, and check password hashing in PwdHash and rights strings in Rights
 * against fixed cases. Before every test, init deletes both the config file and the machine key,
 * so any key seen in a test was created within that test.
 */
#include "core/accounts/ConfigIni.h"
#include "core/accounts/PwdHash.h"
#include "core/accounts/Rights.h"
#include "core/accounts/SecretBox.h"
#include "core/platform/AppFolder.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Overwrites the file with raw bytes so a test can set exact line endings and encodings; a failed
// open is recorded as a test failure through QVERIFY.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares as empty
// instead of failing inside this helper.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The account-set file, the sealing of its password, account password hashes
// and the rights strings: the rules that need no database.
class TestConfigIni : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function, so no test depends on a config file or key left
    // behind by another test.
    void init() {
        QFile::remove(ConfigIni::path());
        QFile::remove(SecretBox::keyPath());
    }

    // A comma separates items, and an unquoted blank or tab also ends an item, so "Company=AB
    // C,x=1" gives three items. Whitespace around items is dropped. Inside quotes, a doubled quote
    // becomes one quote and an unclosed quote runs to the end of the line. Empty items between
    // commas are kept, but a wholly empty line gives no items at all.
    void itemsSplit_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "a=1,b=2" << QStringList{"a=1", "b=2"};
        QTest::newRow("blank ends an item")
            << "Company=AB C,x=1" << QStringList{"Company=AB", "C", "x=1"};
        QTest::newRow("tab ends an item") << "a=1\tb=2" << QStringList{"a=1", "b=2"};
        QTest::newRow("blanks around commas") << "  a=1 ,  b=2  " << QStringList{"a=1", "b=2"};
        QTest::newRow("quoted item")
            << "\"Company=A B, Ltd\",x=1" << QStringList{"Company=A B, Ltd", "x=1"};
        QTest::newRow("doubled quote")
            << "\"a=say \"\"hi\"\"\",b" << QStringList{"a=say \"hi\"", "b"};
        QTest::newRow("unclosed quote runs to end") << "\"a=1,b" << QStringList{"a=1,b"};
        QTest::newRow("empty item kept") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("empty line") << "" << QStringList{};
    }
    void itemsSplit() {
        QFETCH(QString, line);
        QFETCH(QStringList, items);
        QCOMPARE(ConfigIni::splitItems(line), items);
    }

    // itemValue matches names without regard to case and only as whole names, so "BookNoX" does
    // not answer "BookNo". The value is everything after the first '=', the first of two matching
    // items wins, and a missing name reads as an empty string.
    void valuesByName_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("case of name") << "SVRNAME=srv"
                                      << "SvrName"
                                      << "srv";
        QTest::newRow("split at first =") << "svrPass=a=b="
                                          << "SvrPass"
                                          << "a=b=";
        QTest::newRow("missing reads empty") << "BookNo=01"
                                             << "Company"
                                             << "";
        QTest::newRow("first of two") << "a=1,A=2"
                                      << "a"
                                      << "1";
        QTest::newRow("name is whole") << "BookNoX=1,BookNo=2"
                                       << "BookNo"
                                       << "2";
    }
    void valuesByName() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(ConfigIni::itemValue(ConfigIni::splitItems(line), name), value);
    }

    // Field names are matched whatever their case. An absent svrPass leaves a null QString, and a
    // non-empty server name makes the backend PostgreSQL.
    void lineOfOddCaseReads() {
        const RecBook book = ConfigIni::parseLine(QStringLiteral(
            "bookno=01,company=ABC,startdate=2003-01-01,SVRNAME=srv,svrdb=db1,SvrUser=sa"));
        QCOMPARE(book.BookNo, QStringLiteral("01"));
        QCOMPARE(book.Company, QStringLiteral("ABC"));
        QCOMPARE(book.StartDate, QStringLiteral("2003-01-01"));
        QCOMPARE(book.SvrDB, QStringLiteral("db1"));
        QCOMPARE(book.SvrUser, QStringLiteral("sa"));
        QCOMPARE(book.SvrPass, QString());
        QCOMPARE(book.backend(), Backend::PostgreSQL);
    }

    // The backend is SQLite when there is no svrName, with an empty host and port 5432. Otherwise
    // it is PostgreSQL, and svrName may carry ":port", with an IPv6 host given in brackets that
    // are stripped. A recognised svrtype of any case overrides the server, while an unknown type
    // value is ignored.
    void backendOfLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("no server is SQLite") << "svrDB=a" << int(Backend::SQLite) << "" << 5432;
        QTest::newRow("server is PostgreSQL")
            << "svrName=db.local,svrDB=a" << int(Backend::PostgreSQL) << "db.local" << 5432;
        QTest::newRow("host and port")
            << "svrName=localhost:5440,svrDB=a" << int(Backend::PostgreSQL) << "localhost" << 5440;
        QTest::newRow("bracketed v6")
            << "svrName=[::1]:6000,svrDB=a" << int(Backend::PostgreSQL) << "::1" << 6000;
        QTest::newRow("type wins")
            << "svrName=x,svrDB=a,svrtype=sqlite" << int(Backend::SQLite) << "" << 5432;
        QTest::newRow("unknown type ignored")
            << "svrName=x,svrDB=a,SvrType=Other" << int(Backend::PostgreSQL) << "x" << 5432;
    }
    void backendOfLine() {
        QFETCH(QString, line);
        QFETCH(int, backend);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ConnectionParams params = ConfigIni::parseLine(line).connection();
        QCOMPARE(int(params.backend), backend);
        QCOMPARE(params.host, host);
        QCOMPARE(params.port, port);
        // For SQLite the database name becomes a file under the app folder, so "a" becomes
        // AppFolder() + "Data/a.db"; PostgreSQL keeps the bare name.
        if (params.backend == Backend::SQLite)
            QCOMPARE(params.database, AppFolder() + QStringLiteral("Data/a.db"));
        else
            QCOMPARE(params.database, QStringLiteral("a"));
    }

    // formatLine writes the items in a fixed order with these name spellings and quotes Company
    // because its value holds a blank and a comma. It appends SvrType last and stores the password
    // only in sealed form.
    void writtenLineSealsPasswordAndReadsBack() {
        RecBook book;
        book.BookNo = QStringLiteral("01");
        book.Company = QStringLiteral("恒远 Trading, Ltd");
        book.StartDate = QStringLiteral("2024-03-01");
        book.SvrName = QStringLiteral("localhost:5440");
        book.SvrDB = QStringLiteral("sales01");
        book.SvrUser = QStringLiteral("postgres");
        book.SvrPass = QStringLiteral("pa ss,wörd\"x");
        const auto line = ConfigIni::formatLine(book);
        // formatLine can fail, so its result is checked before it is dereferenced.
        QVERIFY(line);
        QVERIFY(line->startsWith(
            QStringLiteral("BookNo=01,\"Company=恒远 Trading, Ltd\",StartDate=2024-03-01,"
                           "svrName=localhost:5440,svrDB=sales01,svrUser=postgres,svrPass=")));
        QVERIFY(line->endsWith(QStringLiteral(",SvrType=PostgreSQL")));
        QVERIFY(!line->contains(book.SvrPass));
        const QString sealed =
            ConfigIni::itemValue(ConfigIni::splitItems(*line), QStringLiteral("svrPass"));
        QVERIFY(SecretBox::isSealed(sealed));
        // The sealed value must have no blank or comma, so splitItems keeps it as a single
        // unquoted item.
        QVERIFY(!sealed.contains(QLatin1Char(' ')) && !sealed.contains(QLatin1Char(',')));
        // Parsing opens the sealed password back to the original text, including its blank, comma
        // and quote, and connection() carries that same text.
        const RecBook back = ConfigIni::parseLine(*line);
        QCOMPARE(back.Company, book.Company);
        QCOMPARE(back.SvrPass, book.SvrPass);
        QCOMPARE(back.connection().password, book.SvrPass);
        QCOMPARE(back.backend(), Backend::PostgreSQL);
    }

    // The first seal creates the key file, which must grant no read or write to group or others.
    void machineKeyIsPrivateAndStable() {
        const auto first = SecretBox::seal(QStringLiteral("secret"));
        QVERIFY(first);
        QFileInfo key(SecretBox::keyPath());
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QByteArray keyBytes = readFile(SecretBox::keyPath());
        const auto second = SecretBox::seal(QStringLiteral("secret"));
        // Sealing again reuses the existing key bytes instead of making a new key.
        QCOMPARE(readFile(SecretBox::keyPath()), keyBytes);
        QVERIFY(*first != *second); // a fresh nonce every time
        QCOMPARE(SecretBox::reveal(*first).value_or(QString()), QStringLiteral("secret"));
        QCOMPARE(SecretBox::reveal(*second).value_or(QString()), QStringLiteral("secret"));
    }

    // The values carry the sealed prefix but cannot be opened: one body is not base64 and the
    // other is too short.
    void valuesThatCannotBeOpened_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("not base64") << "sealed:***";
        QTest::newRow("too short") << "sealed:AAAA";
    }
    void valuesThatCannotBeOpened() {
        QFETCH(QString, value);
        // Sealing first makes sure a key exists, so reveal fails because of the value itself and
        // not because no key is present.
        QVERIFY(SecretBox::seal(QStringLiteral("x")));
        QVERIFY(!SecretBox::reveal(value));
    }

    // Deleting the key and sealing again creates a different key, so a value sealed under the old
    // key no longer opens. parseLine then leaves SvrPass empty instead of keeping the sealed text.
    void sealedValueOfAnotherMachineIsNotOpened() {
        const auto sealed = SecretBox::seal(QStringLiteral("secret"));
        QVERIFY(sealed);
        QVERIFY(QFile::remove(SecretBox::keyPath()));
        QVERIFY(SecretBox::seal(QStringLiteral("other"))); // a new key
        QVERIFY(!SecretBox::reveal(*sealed));
        QCOMPARE(ConfigIni::parseLine(QStringLiteral("svrPass=") + *sealed).SvrPass, QString());
    }

    // A svrPass value without the sealed prefix is taken as clear text as it stands.
    void clearPasswordOfOlderFileIsRead() {
        QCOMPARE(ConfigIni::parseLine(QStringLiteral("svrPass=Abc123")).SvrPass,
                 QStringLiteral("Abc123"));
        QVERIFY(!QFile::exists(SecretBox::keyPath())); // reading never makes a key
    }

    // AccountSetFile keeps one entry per physical line, and a blank line loads as an empty
    // RecBook, so index 2 is the third line. removeLine(2) drops "BookNo=03", and save writes the
    // remaining lines back byte for byte with CRLF endings and the blank line kept in place.
    void fileKeepsLinePositions() {
        writeFile(ConfigIni::path(),
                  "BookNo=01,Company=A\r\n\r\nBookNo=03,Company=C\r\nBookNo=04,Company=D\r\n");
        AccountSetFile file;
        QVERIFY(file.load());
        QCOMPARE(file.books().size(), 4);
        QCOMPARE(file.books().at(1).BookNo, QString());
        QCOMPARE(file.books().at(2).Company, QStringLiteral("C"));
        file.removeLine(2);
        QVERIFY(file.save());
        QCOMPARE(readFile(ConfigIni::path()),
                 QByteArray("BookNo=01,Company=A\r\n\r\nBookNo=04,Company=D\r\n"));
    }

    // hasBookNo compares book numbers with case, so "AB" does not match "ab".
    void bookNoCompareIsExact() {
        writeFile(ConfigIni::path(), "BookNo=ab\r\n");
        AccountSetFile file;
        QVERIFY(file.load());
        QVERIFY(file.hasBookNo(QStringLiteral("ab")));
        QVERIFY(!file.hasBookNo(QStringLiteral("AB")));
    }

    // A file written in the GBK code page instead of UTF-8 is still decoded on load, so the
    // Chinese company name reads back intact.
    void olderFileInChineseCodePageReads() {
        QStringEncoder gbk("GBK");
        writeFile(ConfigIni::path(),
                  QByteArray(gbk(QStringLiteral("BookNo=01,Company=恒远公司\r\n"))));
        AccountSetFile file;
        QVERIFY(file.load());
        QCOMPARE(file.books().at(0).Company, QStringLiteral("恒远公司"));
    }

    // Even with the file set to owner read-only, save succeeds, and a reload shows the appended
    // record as the second entry.
    void readOnlyFileIsStillWritten() {
        writeFile(ConfigIni::path(), "BookNo=01\r\n");
        QFile::setPermissions(ConfigIni::path(), QFileDevice::ReadOwner);
        AccountSetFile file;
        QVERIFY(file.load());
        RecBook book;
        book.BookNo = QStringLiteral("02");
        QVERIFY(file.append(book));
        QVERIFY(file.save());
        AccountSetFile again;
        QVERIFY(again.load());
        QCOMPARE(again.books().size(), 2);
        QCOMPARE(again.books().at(1).BookNo, QStringLiteral("02"));
    }

    // PwdHash::stored produces a hashed form that matches only the exact typed text, with case and
    // leading blanks counting. An empty password hashes too and then matches only empty input.
    void passwordHashes_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("same") << "s3cret"
                              << "s3cret" << true;
        QTest::newRow("other case") << "s3cret"
                                    << "S3cret" << false;
        QTest::newRow("leading blank") << "s3cret"
                                       << " s3cret" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
        QTest::newRow("empty typed") << "x"
                                     << "" << false;
        QTest::newRow("chinese") << "口令"
                                 << "口令" << true;
    }
    void passwordHashes() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        const QString stored = PwdHash::stored(password);
        QVERIFY(PwdHash::isHashed(stored));
        QCOMPARE(PwdHash::matches(typed, stored), match);
        // Hashing the same password twice gives different stored strings, so comparison must go
        // through matches rather than string equality.
        QVERIFY(stored != PwdHash::stored(password)); // salted
    }

    // A stored value that is not a hash is compared as plain text, exactly. A null stored value
    // behaves like an empty one and matches only empty input.
    void clearStoredPasswords_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("exact") << "abc"
                               << "abc" << true;
        QTest::newRow("case differs") << "abc"
                                      << "ABC" << false;
        QTest::newRow("leading blank") << "abc"
                                       << " abc" << false;
        QTest::newRow("null is empty") << QString() << "" << true;
        QTest::newRow("null refuses text") << QString() << "abc" << false;
        QTest::newRow("empty refuses text") << ""
                                            << "x" << false;
    }
    void clearStoredPasswords() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QVERIFY(!PwdHash::isHashed(stored));
        QCOMPARE(PwdHash::matches(typed, stored), match);
    }

    // Only codes followed by a comma count, so trailing text after the last comma is dropped:
    // "401,402" gives only "401", and "110" gives nothing.
    void rightsCodes_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("each followed by comma")
            << "110,401,402," << QStringList{"110", "401", "402"};
        QTest::newRow("last without comma ignored") << "401,402" << QStringList{"401"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("no comma") << "110" << QStringList{};
    }
    void rightsCodes() {
        QFETCH(QString, rights);
        QFETCH(QStringList, codes);
        QCOMPARE(Rights::codes(rights), codes);
    }

    // There must be exactly eight pages in this caption order. Codes from all boxes are gathered
    // into one set, so a code on several pages counts once, and each listed code must be present
    // or absent.
    void rightsPagesHoldEveryGrantableCode() {
        const QList<RightsPage>& pages = Rights::pages();
        QCOMPARE(pages.size(), 8);
        QStringList captions;
        QSet<int> codes;
        for (const RightsPage& page : pages) {
            captions << page.caption;
            for (const RightBox& box : page.boxes)
                codes.insert(box.code);
        }
        QCOMPARE(captions, (QStringList{"系统管理", "人事管理", "基本资料", "仓储管理", "业务功能",
                                        "帐目管理", "管理分析", "生产管理"}));
        // The production page is shown, with a box for the product groups.
        QVERIFY(!pages.last().hidden);
        for (int code : {110, 406, 401, 1055, 1056, 441, 626, 809, 311, 523, 705})
            QVERIFY2(codes.contains(code), qPrintable(QString::number(code)));
        for (int code : {107, 201, 202, 413, 506, 707})
            QVERIFY2(!codes.contains(code), qPrintable(QString::number(code)));
    }

    void rightsStringFromBoxes() {
        const QList<RightsPage>& pages = Rights::pages();
        // Finds a code's box index within one page, or -1 when the page has no such box; build
        // asks by page and box index, not by code.
        auto place = [&](int page, int code) {
            for (int b = 0; b < pages[page].boxes.size(); ++b) {
                if (pages[page].boxes[b].code == code)
                    return b;
            }
            return -1;
        };
        struct Case {
            QList<QPair<int, int>> ticked; // page, code
            QString expected;
        };
        // Codes come out in page order and then box order within a page, each followed by a comma.
        // So ticking 1055, then 110, then 1056 gives "110,1056,1055,": page 0 comes first, and
        // 1056 comes before 1055 on page 4. For code 807, which appears on pages 0 and 7, the
        // result follows page 0's box and the code is written once.
        const QList<Case> cases{
            {{{4, 406}, {4, 401}}, "401,406,"},
            {{{4, 1055}, {0, 110}, {4, 1056}}, "110,1056,1055,"},
            {{{7, 807}}, ""},     // its hidden box: the shown one on page 0 is clear
            {{{0, 807}}, "807,"}, // written once
            {{{0, 807}, {7, 807}}, "807,"},
            {{{7, 801}, {7, 705}}, "801,705,"}, // the production page
            {{{3, 311}, {5, 530}}, "311,530,"}, // hidden boxes too
        };
        for (const Case& c : cases) {
            QSet<QPair<int, int>> on;
            for (const auto& [page, code] : c.ticked) {
                const int box = place(page, code);
                // A code missing from the named page fails here, before build is called.
                QVERIFY(box >= 0);
                on.insert({page, box});
            }
            // The callback reports a box as ticked when its page and box index are in the set
            // built above.
            QCOMPARE(Rights::build([&](int page, int box) {
                         return on.contains({page, box});
                     }),
                     c.expected);
        }
    }
};

// TestConfigIni declares Q_OBJECT inside this .cpp file, so its moc output is included at the end
// of the file.
SALES_TEST_MAIN(TestConfigIni)
#include "tst_configini.moc"
