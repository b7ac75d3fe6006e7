/*
 * Shows the home page in a borderless browser and turns links that end in "@" plus a number into
 * command tags. ParseHomeLink classifies a link. linkClicked then emits commandRequested, ignores
 * the click, or follows the link in place or on the desktop.
 */
#include "core/shell/HomePage.h"

#include "core/platform/AppFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

// e.g. 110 and 3 are command tags, while 0, 5 and 10 are not.
bool IsCommandTag(int tag) {
    return tag >= 11 || (tag >= 1 && tag <= 4);
}

HomeLink ParseHomeLink(const QUrl& url) {
    // A relative link resolves against the page's folder, whose own path may
    // hold an "@"; only the link's own part is read.
    const QString address = url.isLocalFile() ? url.fileName() : url.toString();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return {HomeLink::Kind::Follow, 0};
    // At most nine digits, so toInt cannot overflow; e.g. "x@402" gives Command 402, "x@5" gives
    // Nothing with tag 5, and "x@abc" gives Nothing with 0.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,9}$"));
    const QString rest = address.mid(at + 1);
    if (!wholeNumber.match(rest).hasMatch())
        return {HomeLink::Kind::Nothing, 0};
    const int tag = rest.toInt();
    if (!IsCommandTag(tag))
        return {HomeLink::Kind::Nothing, tag};
    return {HomeLink::Kind::Command, tag};
}

QString HomePagePath() {
    return AppFolder() + QStringLiteral("KivomarWWW/JHindex.htm");
}

HomePageBrowser::HomePageBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, &HomePageBrowser::linkClicked);
}

// Answers false when the page file is missing, and leaves the browser as it was.
bool HomePageBrowser::openHome() {
    const QString path = HomePagePath();
    if (!QFileInfo::exists(path))
        return false;
    setSource(QUrl::fromLocalFile(path));
    return true;
}

void HomePageBrowser::linkClicked(const QUrl& url) {
    const HomeLink link = ParseHomeLink(url);
    switch (link.kind) {
    case HomeLink::Kind::Command:
        emit commandRequested(link.tag);
        break;
    case HomeLink::Kind::Nothing:
        break;
    case HomeLink::Kind::Follow:
        if (url.isLocalFile() || url.isRelative())
            setSource(url);
        else
            QDesktopServices::openUrl(url);
        break;
    }
}
