#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

// The program's HTML help in a window of its own, for a desktop that has no
// program to open it with. Links between help pages are followed inside.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(const QUrl& page, QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};
