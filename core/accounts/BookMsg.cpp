/*
 * Walks the user through four stacked pages: the set's code, company and start date; the
 * administrator; the backend, server, database and login; and a closing note. Each page is checked
 * before the next one is shown. showPage keeps the step labels, the Next caption and the focus in
 * line with the current page, and on the last page Next becomes the create button. request()
 * gathers every field into one NewBookRequest, which both the connection check and the creation
 * use. The creation comes from outside through setCreation, and its result waits in m_outcome for
 * the caller after accept.
 */
#include "core/accounts/BookMsg.h"

#include "core/accounts/ConfigIni.h"
#include "core/platform/Prompt.h"
#include "core/widgets/BusyWork.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/TextInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// btnNext shows this caption on pages 0 to 2 and CreateCaption on page 3.
const QString NextCaption = QStringLiteral("下一步(&N)");
const QString CreateCaption = QStringLiteral("创建帐套");

} // namespace

TFrmBookMsg::TFrmBookMsg(const AccountSetFile& existing, QWidget* parent)
    : QDialog(parent), m_existing(existing) {
    setWindowTitle(QStringLiteral("建帐向导"));

    auto* stepList = new QVBoxLayout;
    const QString stepTexts[3] = {QStringLiteral("1、帐套参数"), QStringLiteral("2、管理员"),
                                  QStringLiteral("3、数据库连接配置")};
    // There are three step labels for four pages, because the note page has no label of its own.
    for (int i = 0; i < 3; ++i) {
        m_steps[i] = new QLabel(stepTexts[i], this);
        m_steps[i]->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        stepList->addWidget(m_steps[i]);
    }
    stepList->addStretch();

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcBook"));
    m_pages->addWidget(buildSetPage());
    m_pages->addWidget(buildAdminPage());
    m_pages->addWidget(buildConnectionPage());
    m_pages->addWidget(buildNotePage());

    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPrev = new QPushButton(QStringLiteral("上一步(&P)"), this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(NextCaption, this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // No button takes Enter for itself when focused; with btnNext as the default, Enter reaches
    // btnNext unless eventFilter claims it first.
    for (QPushButton* button : {btnCancel, btnPrev, btnNext})
        button->setAutoDefault(false);
    btnNext->setDefault(true); // Enter on the last page creates the set

    auto* top = new QHBoxLayout;
    top->addLayout(stepList);
    top->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrev, &QPushButton::clicked, this, &TFrmBookMsg::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TFrmBookMsg::btnNextClick);
    showPage(0);
}

QWidget* TFrmBookMsg::buildSetPage() {
    auto* page = new QWidget(this);
    edtBookNo = new QLineEdit(page);
    edtBookNo->setObjectName(QStringLiteral("edtBookNo"));
    edtCompany = new QLineEdit(page);
    edtCompany->setObjectName(QStringLiteral("edtCompany"));
    dtpStart = new DateInput(QDate::currentDate(), page);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpStart->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    dtpStart->setCalendarPopup(true);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("帐套代号："), edtBookNo);
    form->addRow(QStringLiteral("企业名称："), edtCompany);
    form->addRow(QStringLiteral("帐套启用日期："), dtpStart);
    // Every field goes through eventFilter for its Enter and "+" handling.
    for (QWidget* field : {static_cast<QWidget*>(edtBookNo), static_cast<QWidget*>(edtCompany),
                           static_cast<QWidget*>(dtpStart)})
        watchField(field);
    return page;
}

QWidget* TFrmBookMsg::buildAdminPage() {
    auto* page = new QWidget(this);
    edtAdmin = new QLineEdit(page);
    edtAdmin->setObjectName(QStringLiteral("edtAdmin"));
    edtAdminPwd = new QLineEdit(page);
    edtAdminPwd->setObjectName(QStringLiteral("edtAdminPwd"));
    edtAdminPwd2 = new QLineEdit(page);
    edtAdminPwd2->setObjectName(QStringLiteral("edtAdminPwd2"));
    for (QLineEdit* edit : {edtAdminPwd, edtAdminPwd2})
        edit->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("帐套管理员："), edtAdmin);
    form->addRow(QStringLiteral("管理员口令："), edtAdminPwd);
    form->addRow(QStringLiteral("口令校验："), edtAdminPwd2);
    for (QWidget* field : {edtAdmin, edtAdminPwd, edtAdminPwd2})
        watchField(field);
    return page;
}

QWidget* TFrmBookMsg::buildConnectionPage() {
    auto* page = new QWidget(this);
    cbxType = new QComboBox(page);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    // The file on this machine comes first: a newcomer needs no server.
    cbxType->addItem(QStringLiteral("SQLite（本机数据文件，无需服务器）"), int(Backend::SQLite));
    // Item data holds the Backend value that request and cbxTypeChange read back.
    cbxType->addItem(QStringLiteral("PostgreSQL（数据库服务器）"), int(Backend::PostgreSQL));
    edtServer = new QLineEdit(page);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    edtServer->setPlaceholderText(QStringLiteral("主机名或 主机名:端口"));
    edtDB = new QLineEdit(page);
    edtDB->setObjectName(QStringLiteral("edtDB"));
    edtUser = new QLineEdit(page);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPass = new QLineEdit(page);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    chkNewDB = new QCheckBox(QStringLiteral("新建帐套文件"), page);
    chkNewDB->setObjectName(QStringLiteral("chkNewDB"));
    chkNewDB->setChecked(true);
    chkNewDB->setStyleSheet(QStringLiteral("color: red;"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("数据库类型："), cbxType);
    form->addRow(QStringLiteral("服 务 名："), edtServer);
    form->addRow(QStringLiteral("数据库名："), edtDB);
    form->addRow(QStringLiteral("用 户 名："), edtUser);
    form->addRow(QStringLiteral("密    码："), edtPass);
    form->addRow(QString(), chkNewDB);
    for (QWidget* field : {static_cast<QWidget*>(cbxType), static_cast<QWidget*>(edtServer),
                           static_cast<QWidget*>(edtDB), static_cast<QWidget*>(edtUser),
                           static_cast<QWidget*>(edtPass), static_cast<QWidget*>(chkNewDB)})
        watchField(field);
    connect(cbxType, &QComboBox::currentIndexChanged, this, &TFrmBookMsg::cbxTypeChange);
    // Called once directly so the server fields start disabled for the first item, SQLite.
    cbxTypeChange();
    return page;
}

QWidget* TFrmBookMsg::buildNotePage() {
    memNote = new QTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setReadOnly(true);
    memNote->setPlainText(QStringLiteral(
        "　　帐套的全部初始设置已经完成。按“创建帐套”按钮，系统将创建新的帐套并初始化帐套数据。"));
    return memNote;
}

void TFrmBookMsg::watchField(QWidget* field) {
    field->installEventFilter(this);
}

void TFrmBookMsg::cbxTypeChange() {
    // Server, login and password apply only to PostgreSQL; the database name stays editable for
    // both types.
    const bool server = cbxType->currentData().toInt() == int(Backend::PostgreSQL);
    for (QLineEdit* edit : {edtServer, edtUser, edtPass})
        edit->setEnabled(server);
    if (server) {
        // Defaults go only into empty fields, so text typed earlier survives switching the type
        // back and forth.
        if (edtServer->text().isEmpty())
            edtServer->setText(QStringLiteral("localhost"));
        if (edtUser->text().isEmpty())
            edtUser->setText(QStringLiteral("postgres"));
    }
}

int TFrmBookMsg::currentPage() const {
    return m_pages->currentIndex();
}

NewBookRequest TFrmBookMsg::request() const {
    NewBookRequest request;
    RecBook& book = request.book;
    // Read from the combo box's item data, not from its text.
    const auto backend = Backend(cbxType->currentData().toInt());
    book.BookNo = edtBookNo->text().trimmed();
    book.Company = edtCompany->text().trimmed();
    // Stored in yyyy-MM-dd form, whatever format the edit displays.
    book.StartDate = dtpStart->date().toString(QStringLiteral("yyyy-MM-dd"));
    book.SvrType = backendName(backend);
    // For SQLite, server, login and password stay empty even when the disabled edits still hold
    // earlier text.
    if (backend == Backend::PostgreSQL) {
        book.SvrName = edtServer->text().trimmed();
        book.SvrUser = edtUser->text().trimmed();
        book.SvrPass = edtPass->text();
    }
    book.SvrDB = edtDB->text().trimmed();
    request.admin = edtAdmin->text().trimmed();
    // Passwords are taken exactly as typed, without trimming.
    request.adminPassword = edtAdminPwd->text();
    request.createDatabase = chkNewDB->isChecked();
    return request;
}

QWidget* TFrmBookMsg::fieldOf(BookField field) const {
    switch (field) {
    case BookField::BookNo:
        return edtBookNo;
    case BookField::Company:
        return edtCompany;
    case BookField::Admin:
        return edtAdmin;
    case BookField::AdminPwd:
        return edtAdminPwd;
    case BookField::Server:
        return edtServer;
    case BookField::Database:
        return edtDB;
    case BookField::User:
        return edtUser;
    // None has no field, so checkPage moves no focus for it.
    case BookField::None:
        break;
    }
    return nullptr;
}

bool TFrmBookMsg::checkPage(int page) {
    PageCheck check;
    if (page == 0) {
        // Page 0 is also checked against the sets already in the file.
        check = BookMsgRules::checkSetPage(edtBookNo->text(), edtCompany->text(), m_existing);
    } else if (page == 1) {
        check = BookMsgRules::checkAdminPage(edtAdmin->text(), edtAdminPwd->text(),
                                             edtAdminPwd2->text());
    } else if (page == 2) {
        // The connection check may contact the server, so the wait cursor covers it, and the
        // cursor is restored before any prompt below.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        check = BookMsgRules::checkConnectionPage(request());
        QApplication::restoreOverrideCursor();
    }
    if (check.ok())
        return true;
    Prompt::information(check.message);
    if (QWidget* field = fieldOf(check.focus))
        field->setFocus();
    return false;
}

void TFrmBookMsg::showPage(int page) {
    m_pages->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i) {
        // qMin maps page 3 to label 2, so the note page keeps the third step highlighted.
        const bool current = i == qMin(page, 2);
        QFont font = m_steps[i]->font();
        font.setBold(current);
        m_steps[i]->setFont(font);
        m_steps[i]->setStyleSheet(current ? QStringLiteral("color: green;") : QString());
    }
    m_finishing = page == 3;
    btnNext->setText(m_finishing ? CreateCaption : NextCaption);
    // On entering page 2, a database name is proposed from the set code, but only when the field
    // is empty, so a typed name is kept.
    if (page == 2 && edtDB->text().isEmpty())
        edtDB->setText(BookMsgRules::proposedDatabaseName(edtBookNo->text()));
    // Holds one focus target per page, indexed 0 to 3; on page 2 the database edit takes the focus
    // when the server edit is disabled for SQLite.
    QWidget* first[] = {edtBookNo, edtAdmin, edtServer->isEnabled() ? edtServer : edtDB, btnNext};
    first[page]->setFocus();
}

void TFrmBookMsg::btnNextClick() {
    if (m_finishing) {
        // A second Enter or click while a creation is running is ignored.
        if (m_creating)
            return;
        if (m_creation) {
            // Making a server database takes seconds: the wizard keeps painting meanwhile.
            m_creating = true;
            // Copied before the run so the lambda's reference stays valid for its whole run.
            const NewBookRequest made = request();
            RunWhileBusy([this, &made] { m_outcome = m_creation(made); });
            m_creating = false;
        }
        // Accepted whatever the outcome; the caller reads outcome() to tell success from failure,
        // and without a creation the outcome stays at its default, not ok with an empty message.
        accept();
        return;
    }
    const int page = currentPage();
    // checkFields runs first and the page rules run only when it passes; on either failure the
    // page stays where it is.
    if (!TextInput::checkFields(m_pages->widget(page)) || !checkPage(page))
        return;
    showPage(page + 1);
}

void TFrmBookMsg::reject() {
    // Cancel and Esc come here; while the creation runs they do nothing, so the wizard cannot
    // close under it.
    if (!m_creating)
        QDialog::reject();
}

void TFrmBookMsg::btnPrevClick() {
    // qMax stops the page from going below 0.
    showPage(qMax(0, currentPage() - 1));
}

bool TFrmBookMsg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool stepsFields = watched == edtBookNo || watched == edtAdmin || watched == edtAdminPwd;
    // In the code, administrator and password fields, Enter moves the focus forward and "+" moves
    // it back, without changing the page.
    if (stepsFields && (enter || key->key() == Qt::Key_Plus)) {
        focusNextPrevChild(enter);
        return true;
    }
    // In every other watched field, Enter acts as Next or as create.
    if (enter) {
        btnNext->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
