/*
 * Builds the about dialog: a painted round emblem, the maker's name and phone, two clickable
 * links, a short motto and an OK button, laid out and then fixed to its size hint. The web and
 * mail addresses come from two free functions, so other commands can offer the same addresses.
 */
#include "core/shell/MainAbout.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace Supplier {

QUrl webSite() {
    return QUrl(QStringLiteral("https://www.hengyuan-soft.example/"));
}

QUrl feedbackMail() {
    // The subject goes in as a query item, so QUrl handles its encoding.
    QUrl mail(QStringLiteral("mailto:support@hengyuan-soft.example"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("来自客户的意见"));
    mail.setQuery(query);
    return mail;
}

} // namespace Supplier

namespace {

QPixmap emblem() {
    // 72 px square and transparent; the 64 px circle sits 4 px in from each side, shaded on the
    // diagonal.
    QPixmap pixmap(72, 72);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 72, 72);
    shade.setColorAt(0, QColor(120, 160, 215));
    shade.setColorAt(1, QColor(50, 80, 124));
    painter.setBrush(shade);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 64, 64);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 72, 72), Qt::AlignCenter, QStringLiteral("恒"));
    return pixmap;
}

QLabel* linkLabel(const QUrl& url, const QString& text, QWidget* parent) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\" style=\"color: blue; text-decoration: underline\">%2</a>")
            .arg(url.toString(QUrl::FullyEncoded), text.toHtmlEscaped()),
        parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The click opens the captured QUrl itself, not the href string the label passes in.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [url](const QString&) { QDesktopServices::openUrl(url); });
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于恒远营销管理系统"));
    auto* picture = new QLabel(this);
    picture->setPixmap(emblem());
    auto* title = new QLabel(QStringLiteral("关于恒远营销管理系统(专业版)"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    title->setFont(bold);
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(new QLabel(QStringLiteral("恒远软件开发有限公司"), this));
    texts->addWidget(new QLabel(QStringLiteral("电话：020-0000 0000"), this));
    texts->addWidget(
        linkLabel(Supplier::webSite(), QStringLiteral("网址：www.hengyuan-soft.example"), this));
    texts->addWidget(linkLabel(Supplier::feedbackMail(),
                               QStringLiteral("邮箱：support@hengyuan-soft.example"), this));
    texts->addSpacing(8);
    texts->addWidget(
        new QLabel(QStringLiteral("用心管好每一笔生意，\n让小企业的账目清清楚楚。"), this));
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Measured after the layout is in place; the dialog cannot then be resized.
    setFixedSize(sizeHint());
}
