/*
 * Lets the user pick one account set from the file's list, add one through the wizard or delete
 * one, and keeps the chosen set's connection string, database name and code for the caller. The
 * constructor builds the widgets, wires them, then loads the file and fills the list. Every change
 * reloads m_file and refills the list, so the rows follow the file's order and focusedRow can
 * index m_file.books() directly. ChooseAccountSet runs the dialog modally and reads the three
 * strings only after OK.
 */
#include "core/accounts/Book.h"

#include "core/accounts/BookCreate.h"
#include "core/accounts/BookMsg.h"
#include "core/platform/Prompt.h"
#include "core/widgets/BoldCurrentRow.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmBook::TFrmBook(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择公司帐套"));

    auto* title = new QLabel(QStringLiteral(" 欢迎使用恒远营销管理系统"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    auto* icon = new QLabel(this);
    // Falls back to a standard icon when the application has no window icon, so the header never
    // shows an empty label.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));

    lvBooks = new QTreeWidget(this);
    lvBooks->setObjectName(QStringLiteral("lvBooks"));
    lvBooks->setHeaderLabels({QStringLiteral("帐套代号"), QStringLiteral("公司名称")});
    lvBooks->setRootIsDecorated(false);
    lvBooks->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvBooks->header()->setStretchLastSection(true);
    lvBooks->setColumnWidth(0, 100);
    lvBooks->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected { background: rgb(225, 228, 190); color: black; }"));
    lvBooks->setMinimumSize(380, 220);

    btnOk = new QPushButton(QStringLiteral("确定(&S)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnMore = new QPushButton(QStringLiteral("↓"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setFixedWidth(28);

    popMenu = new QMenu(this);
    actNew = new QAction(QStringLiteral("新建(&N)"), this);
    actNew->setObjectName(QStringLiteral("actNew"));
    actNew->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    actDelete = new QAction(QStringLiteral("删除(&D)"), this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actDelete->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    popMenu->addAction(actNew);
    popMenu->addAction(actDelete);
    // On the dialog too, so the shortcuts work wherever the focus is.
    addAction(actNew);
    addAction(actDelete);

    auto* header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnMore);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(lvBooks, 1);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's size hint, including the list's 380×220
    // minimum, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TFrmBook::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnMore, &QPushButton::clicked, this,
            [this] { popMenu->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height()))); });
    connect(actNew, &QAction::triggered, this, &TFrmBook::actNewClick);
    connect(actDelete, &QAction::triggered, this, &TFrmBook::actDeleteClick);
    BoldCurrentRow(lvBooks);
    // Activating a row, by double-click or Enter, does the same as pressing OK.
    connect(lvBooks, &QTreeWidget::itemActivated, this, &TFrmBook::btnOkClick);

    LoadAccountSets();
    FillAccountList();
}

void TFrmBook::LoadAccountSets() {
    m_file.load();
}

void TFrmBook::FillAccountList() {
    lvBooks->clear();
    for (const RecBook& book : m_file.books())
        lvBooks->addTopLevelItem(new QTreeWidgetItem(QStringList{book.BookNo, book.Company}));
    // The first row starts focused so that OK works without a click; an empty list leaves no
    // current item.
    if (lvBooks->topLevelItemCount() > 0)
        lvBooks->setCurrentItem(lvBooks->topLevelItem(0));
}

int TFrmBook::focusedRow() const {
    QTreeWidgetItem* item = lvBooks->currentItem();
    // With no current item, row 0 is returned; callers still check the range, because 0 is out of
    // range when the list is empty.
    return item ? lvBooks->indexOfTopLevelItem(item) : 0;
}

void TFrmBook::btnOkClick() {
    // Cleared first, so an OK on an empty list reports three empty strings rather than those of an
    // earlier choice.
    m_connStr.clear();
    m_dbName.clear();
    m_bookNo.clear();
    const int row = focusedRow();
    if (row >= 0 && row < m_file.books().size()) {
        const RecBook& book = m_file.books().at(row);
        m_connStr = book.connection().toConnStr();
        m_dbName = book.SvrDB;
        m_bookNo = book.BookNo;
    }
    // Accepts even when nothing was chosen.
    accept();
}

void TFrmBook::actNewClick() {
    TFrmBookMsg wizard(m_file, this);
    // The wizard only collects the input; the creation runs against this dialog's m_file, so after
    // a successful create the set's line is already appended and saved when the wizard returns.
    wizard.setCreation(
        [this](const NewBookRequest& request) { return BookCreate::create(request, m_file); });
    if (ModalRunner::exec(wizard) != QDialog::Accepted)
        return;
    const BookOutcome& outcome = wizard.outcome();
    // A failed outcome carries the step and reason from BookCreate; the list is reloaded either
    // way, because a failed create may itself have reloaded the file.
    if (!outcome.ok)
        Prompt::warning(outcome.message);
    LoadAccountSets();
    FillAccountList();
    // On success the last row gets the focus, since create adds the set through file.append.
    if (outcome.ok && lvBooks->topLevelItemCount() > 0)
        lvBooks->setCurrentItem(lvBooks->topLevelItem(lvBooks->topLevelItemCount() - 1));
}

void TFrmBook::actDeleteClick() {
    const PromptRequest question{QStringLiteral("警告!"), QStringLiteral("是否要删除该帐套记录?"),
                                 PromptIcon::Question, PromptButtons::OkCancel, true};
    if (Prompt::show(question) != PromptAnswer::Ok)
        return;
    // The question comes first, so on an empty list the user is still asked and then nothing
    // happens.
    if (m_file.books().isEmpty())
        return;
    // Removes the line for the focused row, which is row 0 when no row is current.
    m_file.removeLine(focusedRow());
    if (!m_file.save())
        Prompt::warning(QStringLiteral("帐套配置文件无法保存！"));
    // Reloaded even when saving failed, so the list shows what the file holds.
    LoadAccountSets();
    FillAccountList();
}

std::optional<BookChoice> ChooseAccountSet() {
    TFrmBook chooser;
    if (ModalRunner::exec(chooser) != QDialog::Accepted)
        return std::nullopt;
    // These strings may be empty when OK was pressed on an empty list.
    return BookChoice{chooser.connStr(), chooser.dbName(), chooser.bookNo()};
}
