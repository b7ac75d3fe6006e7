/*
 * Collects a report name and creation date and, on 确定, asks WageSheet::createReport to make the
 * report row. The returned id is kept for reportId(), and the dialog accepts only when that id is
 * nonzero. 取消 rejects without touching the database.
 */
#include "staff/MonthSalary.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/TextInput.h"
#include "staff/WageSheet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// m_dm binds to the shared data module through *dmPublic, so dmPublic must be set before any
// dialog of this kind is built.
TfrmMonthSalary::TfrmMonthSalary(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setObjectName(S("frmMonthSalary"));
    setWindowTitle(S("新建报表"));
    edtName = new QLineEdit;
    edtName->setObjectName(S("edtName"));
    edtName->setMaxLength(50);
    dtpCreate = new DateInput(QDate::currentDate());
    btnOk = new QPushButton(S("确定"));
    btnCancel = new QPushButton(S("取消"));
    btnOk->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(S("报表名称："), edtName);
    form->addRow(S("建立时间："), dtpCreate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmMonthSalary::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMonthSalary::btnOkClick() {
    if (!TextInput::checkFields(this))
        return;
    // Trimming makes a name of only spaces count as empty, so it is refused below rather than
    // stored.
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        Prompt::information(S("报表名称不能为空！"));
        edtName->setFocus();
        return;
    }
    m_reportId = WageSheet::createReport(m_dm, name, dtpCreate->date());
    // Zero is createReport's failure value. The dialog then stays open with m_reportId at 0, the
    // same as reportId()'s "none", and the clerk can try again.
    if (m_reportId == 0) {
        Prompt::error(S("数据保存失败!"));
        return;
    }
    accept();
}
