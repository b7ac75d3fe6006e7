#pragma once

#include <QTextBrowser>
#include <QUrl>

// What a click on a home-page link asks for. A link whose address holds "@"
// is never followed: the text after the first "@" names a command when it is a
// whole number (11 and up: the command with that rights code; 1 to 4: backup,
// restore, change password, operation log), and anything else runs nothing.
struct HomeLink {
    enum class Kind { Follow, Nothing, Command };
    Kind kind = Kind::Follow;
    int tag = 0;
};

HomeLink ParseHomeLink(const QUrl& url);
// The same rule for side-bar tags and link numbers: which tags run a command.
bool IsCommandTag(int tag);

// The first home page in the data folder.
QString HomePagePath();

// The embedded browser of the local home page.
class HomePageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HomePageBrowser(QWidget* parent = nullptr);
    // Opens the first home page; false when the file is missing.
    bool openHome();

signals:
    void commandRequested(int tag);

private:
    void linkClicked(const QUrl& url);
};
