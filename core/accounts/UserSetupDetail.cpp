/*
 * Builds one tab per Rights page and one check box per right, ticked when the account's rights
 * string holds its code. m_boxes keeps every box, hidden ones too, in the same page and box order
 * as Rights::pages(), so the indices Rights::build passes to the ticked callback map straight onto
 * boxes. The all and none buttons work on the current tab only, and OK turns the boxes into the
 * new rights string.
 */
#include "core/accounts/UserSetupDetail.h"

#include "core/accounts/Rights.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Visible boxes fill columns of ten from top to bottom: the 13th (shown = 12) goes to row 2,
// column 1.
constexpr int BoxesPerColumn = 10;

} // namespace

TFrmUserSetup_Detail::TFrmUserSetup_Detail(const QString& rights, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("权限分配"));
    const QStringList held = Rights::codes(rights);
    pgcRights = new QTabWidget(this);
    pgcRights->setObjectName(QStringLiteral("pgcRights"));
    pgcRights->setMinimumWidth(640); // every visible page's tab without scrolling
    const QList<RightsPage>& pages = Rights::pages();
    for (int p = 0; p < pages.size(); ++p) {
        auto* page = new QWidget(pgcRights);
        auto* grid = new QGridLayout(page);
        QList<QCheckBox*> boxes;
        int shown = 0;
        for (const RightBox& right : pages[p].boxes) {
            auto* box = new QCheckBox(right.caption, page);
            // The code rides on the box so box() can find it by code.
            box->setProperty("code", right.code);
            // Codes match as whole text, so code 40 is not held by "401,".
            box->setChecked(held.contains(QString::number(right.code)));
            // A hidden box keeps its loaded tick and stays in m_boxes, but takes no grid cell.
            if (right.hidden) {
                box->setVisible(false);
            } else {
                grid->addWidget(box, shown % BoxesPerColumn, shown / BoxesPerColumn);
                ++shown;
            }
            boxes << box;
        }
        // The stretch below the tenth row keeps short columns packed at the top.
        grid->setRowStretch(BoxesPerColumn, 1);
        m_boxes << boxes;
        pgcRights->addTab(page, pages[p].caption);
        // Every page gets a tab, hidden ones included, so tab index p stays equal to page index p.
        pgcRights->setTabVisible(p, !pages[p].hidden);
    }

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnAll = new QPushButton(QStringLiteral("全选"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnNone = new QPushButton(QStringLiteral("全清"), this);
    btnNone->setObjectName(QStringLiteral("btnNone"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAll);
    buttons->addWidget(btnNone);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcRights);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TFrmUserSetup_Detail::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAll, &QPushButton::clicked, this, [this] { tickActivePage(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { tickActivePage(false); });
}

QCheckBox* TFrmUserSetup_Detail::box(int page, int code) const {
    if (page < 0 || page >= m_boxes.size())
        return nullptr;
    for (QCheckBox* box : m_boxes[page]) {
        if (box->property("code").toInt() == code)
            return box;
    }
    return nullptr;
}

void TFrmUserSetup_Detail::tickActivePage(bool on) {
    const int page = pgcRights->currentIndex();
    // currentIndex() is -1 when there are no tabs.
    if (page < 0 || page >= m_boxes.size())
        return;
    for (QCheckBox* box : m_boxes[page])
        box->setChecked(on);
}

void TFrmUserSetup_Detail::btnOkClick() {
    // m_boxes was filled in Rights::pages() order, so each (page, box) index Rights::build asks
    // about is a real box.
    m_rights = Rights::build([this](int page, int box) { return m_boxes[page][box]->isChecked(); });
    accept();
}
