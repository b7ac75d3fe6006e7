#pragma once

#include <QDialog>
#include <QUrl>

// The supplier's addresses offered by the about box and the web commands.
namespace Supplier {
QUrl webSite();
// A new mail to the support address with the subject "来自客户的意见".
QUrl feedbackMail();
} // namespace Supplier

// "关于恒远营销管理系统": who makes the program and how to reach them.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
