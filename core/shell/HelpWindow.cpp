#include "core/shell/HelpWindow.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QVBoxLayout>

// Shows help HTML in a dialog that a text browser fills edge to edge; local or relative links load
// in the same browser, and any other address goes to the desktop's handler.
HelpWindow::HelpWindow(const QUrl& page, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("帮助"));
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_browser = new QTextBrowser(this);
    // Local pages open here; a web address goes to whatever the desktop offers.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative())
            m_browser->setSource(url);
        else
            QDesktopServices::openUrl(url);
    });
    m_browser->setSource(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
}
