/*
 * Base window for the two data-exchange windows. SetMode builds the tool bar, the tab pages and
 * one shared panel (the list grid, plus a lines grid when hasLines) on first use, then shows the
 * tool-bar items for the mode. Every refresh reads the list through the subclass's listQuery. It
 * reads from acnDB, or from acnLocal once a file has been imported, and clicking a row loads that
 * row's lines by the key in hidden column 0. MakeUploadFile and ImportFile run CopyEngine inside a
 * progress window. ImportFile puts the previous file, title and list back whenever a file is
 * refused, declined or fails.
 */
#include "exchange/ExchangeWindow.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/Progress.h"
#include "exchange/CopyEngine.h"
#include "exchange/DocumentOrigins.h"
#include "exchange/FtpCommands.h"
#include "exchange/ImportFileChecks.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Turns the UTF-8 literals into QStrings. action() finds tool-bar items by comparing these same
// texts, so a caption changed in build must be changed in SetMode too.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor LightYellow(255, 255, 236);

} // namespace

ExchangeWindow::ExchangeWindow(ExchangeFiles::FileKind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind) {
    // The window is destroyed when it closes, so closeEvent is the last chance to release the file
    // connection.
    setAttribute(Qt::WA_DeleteOnClose);
    // Room for the tool bar with its date pickers and a few columns of each grid.
    resize(900, 560);
}

// SetMode calls this on first use; it must run before action() is used, since that searches m_bar.
void ExchangeWindow::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_bar);
    m_bar->addAction(S("刷新"), this, &ExchangeWindow::tbRefreshClick);
    m_bar->addAction(S("保存成上传文件..."), this, &ExchangeWindow::SaveUploadClick);
    // Tag 0 uploads and tag 1 downloads, matching tbUpLoadClick.
    m_bar->addAction(S("上传"), this, [this] { tbUpLoadClick(0); });
    m_bar->addAction(S("下载"), this, [this] { tbUpLoadClick(1); });
    m_bar->addAction(S("打开文件..."), this, &ExchangeWindow::OpenFileClick);
    m_bar->addAction(S("关闭"), this, &QWidget::close);
    // Both pickers start at today. Their four tool-bar actions are kept in m_dateActions so that
    // SetMode can hide them in download mode.
    if (hasDates()) {
        m_from = new QDateEdit(QDate::currentDate(), this);
        m_to = new QDateEdit(QDate::currentDate(), this);
        for (QDateEdit* edit : {m_from, m_to}) {
            edit->setCalendarPopup(true);
            edit->setDisplayFormat(S("yyyy-MM-dd"));
        }
        m_dateActions << m_bar->addWidget(new QLabel(S("时间从 ："), this))
                      << m_bar->addWidget(m_from)
                      << m_bar->addWidget(new QLabel(S("   到："), this)) << m_bar->addWidget(m_to);
    }
    m_bar->addWidget(new QLabel(this));

    m_pages = new QTabWidget(this);
    // Each page holds only an empty layout; the single m_panel is moved between pages instead of
    // building one grid set per page.
    for (const QString& title : pageTitles())
        m_pages->addTab(new QWidget, title);
    for (int i = 0; i < m_pages->count(); ++i) {
        auto* pageLayout = new QVBoxLayout(m_pages->widget(i));
        pageLayout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(m_pages, 1);
    m_panel = new QWidget;
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, m_panel);
    panelLayout->addWidget(m_splitter);
    m_list = new FooterGrid(m_splitter);
    m_list->setObjectName(S("dxDBGrid1"));
    m_list->setToolTip(S("双击一行编辑"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_splitter->addWidget(m_list);
    if (hasLines()) {
        m_lines = new FooterGrid(m_splitter);
        m_lines->setObjectName(S("dxDBGridSub"));
        m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_splitter->addWidget(m_lines);
        m_splitter->setSizes({400, 168});
    }
    // m_lines is null when hasLines is false, so the loop skips it.
    for (FooterGrid* grid : {m_list, m_lines}) {
        if (!grid)
            continue;
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        grid->horizontalHeader()->setSectionsMovable(false);
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, LightYellow);
        grid->setPalette(palette);
    }
    // The panel starts on the first page; showPage moves it when the tab changes.
    m_pages->widget(0)->layout()->addWidget(m_panel);
    connect(m_pages, &QTabWidget::currentChanged, this, &ExchangeWindow::showPage);
    // Only a mouse click reloads the lines; moving the selection with the keyboard does not.
    connect(m_list, &QAbstractItemView::clicked, this,
            [this] { LoadLines(m_pages->currentIndex()); });
}

// Linear search by exact text that returns null when nothing matches; SetMode dereferences the
// result unchecked.
QAction* ExchangeWindow::action(const QString& text) const {
    for (QAction* item : m_bar->actions())
        if (item->text() == text)
            return item;
    return nullptr;
}

// A from date later than the to date is swapped with it, so the range is always ordered; windows
// without pickers use today for both ends.
QDate ExchangeWindow::fromDate() const {
    return m_from ? std::min(m_from->date(), m_to->date()) : QDate::currentDate();
}

QDate ExchangeWindow::toDate() const {
    return m_to ? std::max(m_from->date(), m_to->date()) : QDate::currentDate();
}

void ExchangeWindow::SetMode(int mode) {
    if (!m_bar)
        build();
    // Any mode other than 1 becomes 0 (upload). m_fileOpen is cleared, so the list goes back to
    // the database.
    m_mode = mode == 1 ? 1 : 0;
    m_fileOpen = false;
    setWindowTitle(captionsByMode().value(m_mode));
    const bool upload = m_mode == 0;
    action(S("保存成上传文件..."))->setVisible(upload);
    action(S("上传"))->setVisible(upload);
    action(S("下载"))->setVisible(!upload);
    action(S("打开文件..."))->setVisible(!upload);
    for (QAction* item : m_dateActions)
        item->setVisible(upload);
    tbRefreshClick();
}

void ExchangeWindow::showPage(int page) {
    if (page < 0)
        return;
    // Adding the panel to the new page's layout reparents it, which takes it off the page it was
    // on.
    m_pages->widget(page)->layout()->addWidget(m_panel);
    m_panel->show();
    tbRefreshClick();
}

void ExchangeWindow::tbRefreshClick() {
    // The list shows the opened file (view 1) only in download mode after an import; otherwise it
    // shows the database (view 0).
    LoadList(m_fileOpen ? m_mode : 0, m_pages->currentIndex());
}

bool ExchangeWindow::openQuery(FooterGrid* grid, PagedQueryModel*& model, const Query& query,
                               int view) {
    // View 1 queries the exchange file's connection, and any other view queries the main database.
    auto* fresh = new PagedQueryModel(view == 1 ? dmPublic->acnLocal : dmPublic->acnDB, this);
    if (!fresh->setQuery(query.statement, query.values)) {
        // The grid keeps what it showed.
        delete fresh;
        return false;
    }
    fresh->setCaptions(query.captions);
    for (auto it = query.numbers.cbegin(); it != query.numbers.cend(); ++it)
        fresh->setNumberKind(it.key(), it.value());
    for (auto it = query.texts.cbegin(); it != query.texts.cend(); ++it)
        fresh->setCellFormatter(it.key(), it.value());
    grid->clearSummaries();
    // The new model is set before the old one is deleted, so the grid never points at a freed
    // model.
    grid->setModel(fresh);
    delete model;
    model = fresh;
    // Column 0 holds the row key that LoadLines reads; columns hidden by an earlier query are
    // shown again.
    grid->setColumnHidden(0, true);
    for (int c = 1; c < fresh->columnCount(); ++c)
        grid->setColumnHidden(c, false);
    // The row count goes under column 1, the first visible column.
    if (fresh->columnCount() > 1)
        grid->setSummary(1, ColumnSummary::count(S("记录为: ")));
    grid->resizeColumnsToContents();
    // The count stands in the first shown column, often a narrow one.
    WidenColumnsToFit(grid, [grid](int column) { return grid->footerText(column); });
    return true;
}

void ExchangeWindow::LoadList(int view, int page) {
    if (!dmPublic)
        return;
    // View 1 needs an open file; otherwise the user is told to open one and nothing changes.
    if (view == 1 && !dmPublic->acnLocal.isOpen()) {
        Prompt::warning(S("没有连接要导入的数据库, 请打开文件"));
        return;
    }
    // Remembered so that LoadLines queries the same connection as the list.
    m_view = view;
    if (!openQuery(m_list, m_listModel, listQuery(view, page), view))
        return;
    // The first row is selected so that LoadLines, which reads the current row, starts from it.
    if (m_listModel->rowCount() > 0)
        m_list->selectRow(0);
    if (hasLines())
        LoadLines(page);
}

void ExchangeWindow::LoadLines(int page) {
    if (!m_lines || !m_listModel)
        return;
    // With no current index, row 0 is used.
    const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
    // An empty list passes the key "-1" to linesQuery.
    const QString key =
        m_listModel->rowCount() > 0 ? m_listModel->cell(row, 0).toString() : S("-1");
    const Query query = linesQuery(page, key);
    // An empty statement leaves the lines grid as it is.
    if (!query.statement.isEmpty())
        openQuery(m_lines, m_linesModel, query, m_view);
}

bool ExchangeWindow::transfer(const std::function<bool(TfrmProgress&)>& work) {
    // The progress window lives on the stack, so the pointer sent with progressShown is valid only
    // until transfer returns.
    TfrmProgress progress(this);
    // Its corner is placed at the horizontal middle, a third of the way down the window, in screen
    // coordinates.
    progress.move(mapToGlobal(QPoint(width() / 2, height() / 3)));
    progress.show();
    emit progressShown(&progress);
    return work(progress);
}

namespace {

// Adapts the window to CopyEngine's three callbacks: start a stage, step it as true, step it as
// false. It captures the window by reference, so the window must outlive the callbacks, as it does
// in transfer. When `step` is given, it keeps the trimmed caption of the latest stage so that a
// failure can name it.
CopyEngine::Progress progressOf(TfrmProgress& window, QString* step = nullptr) {
    return {[&window, step](int rows, const QString& caption) {
                if (step)
                    *step = caption.trimmed();
                window.StartProgress(rows, caption);
            },
            [&window] { window.StepProgress(true); }, [&window] { window.StepProgress(false); }};
}

// Our own refusals say why in Chinese from their first line on; anything
// else is the database's own text (which may quote a row of the file), and
// goes to the error log while the user reads ours.
bool saidByDatabase(const QString& reason) {
    // A reason whose first line contains an ideograph (code point at or above U+3000) is one of
    // ours, giving false. A first line of plain ASCII counts as the database's, giving true. An
    // empty first line gives false.
    const QString first = reason.section(QLatin1Char('\n'), 0, 0);
    for (const QChar c : first)
        if (c.unicode() >= 0x3000)
            return false;
    return !first.isEmpty();
}

} // namespace

bool ExchangeWindow::MakeUploadFile(const QString& path) {
    QString why;
    // A missing template stops here, before any progress window opens.
    if (!ExchangeFiles::ensureTemplate(m_kind, &why)) {
        Prompt::warning(S("不存在 ") + ExchangeFiles::templatePath(m_kind));
        return false;
    }
    CopyEngine::Result result;
    // transfer's own return value is not used; the outcome is read from result, which is captured
    // by reference.
    transfer([&](TfrmProgress& progress) {
        // Business files take the picked date range, while base files copy everything.
        result = m_kind == ExchangeFiles::FileKind::Business
                     ? CopyEngine::MakeBusinessFile(*dmPublic, path, fromDate(), toDate(),
                                                    progressOf(progress))
                     : CopyEngine::MakeBaseFile(*dmPublic, path, progressOf(progress));
        return result.ok;
    });
    if (!result.ok) {
        Prompt::warning(S("上传文件生成失败！") + S("\n") + result.reason);
        return false;
    }
    // The new file becomes the current path, but m_fileOpen is not changed, so the list keeps
    // showing the database.
    m_path = path;
    setWindowTitle(S("当前上传文件：") + path);
    Prompt::information(S("数据转移完成！"));
    return true;
}

bool ExchangeWindow::ImportFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        Prompt::warning(S("未能创建 ") + path);
        return false;
    }
    // What the window shows now: a refused or declined file leaves it so.
    const QString shownPath = m_path;
    const bool shownFile = m_fileOpen;
    const QString shownCaption = windowTitle();
    // Closes the rejected file. The previous file is reopened only if one was open and it
    // reconnects, and the list is refreshed.
    auto showAgain = [&] {
        dmPublic->acnLocal.close();
        m_path = shownPath;
        m_fileOpen = shownFile && dmPublic->ConnectAccessFile(shownPath);
        setWindowTitle(shownCaption);
        tbRefreshClick();
    };
    // A damaged file, or one of the other kind, is said before anything is asked.
    const QString bad = dmPublic->ConnectAccessFile(path) ? CopyEngine::CheckFile(*dmPublic, m_kind)
                                                          : S("文件已损坏或不是交换文件");
    if (!bad.isEmpty()) {
        showAgain();
        Prompt::warning(bad + S("：") + path);
        return false;
    }
    QString question = m_kind == ExchangeFiles::FileKind::Business
                           ? S("导入将替换数据库中已有的相同单据，是否继续？")
                           : S("导入基础资料将清空并替换商品类别、商品、客户类别、客户、业务"
                               "员、仓库和价格资料，是否继续？");
    // The set that made the file, as it named itself: the clerk sees whose
    // documents come in before saying yes.
    QString unread;
    // The origin is shown only when its code and name are not both blank.
    if (const auto origin = DocumentOrigins::readFileOrigin(dmPublic->acnLocal, &unread);
        origin && !QString(origin->code + origin->name).trimmed().isEmpty())
        question = S("文件来自账套：") + origin->label() + S("\n") + question;
    PromptRequest ask{Prompt::DefaultTitle, question, PromptIcon::Question, PromptButtons::YesNo};
    // No is the default, so pressing Enter does not start an import.
    ask.defaultNo = true;
    if (Prompt::show(ask) != PromptAnswer::Yes) {
        showAgain();
        return false;
    }
    // The title changes before the import; showAgain puts the old one back if it fails.
    m_path = path;
    setWindowTitle(S("当前上传文件：") + path);
    CopyEngine::Result result;
    QString step;
    transfer([&](TfrmProgress& progress) {
        result = m_kind == ExchangeFiles::FileKind::Business
                     ? CopyEngine::ImportBusinessFile(*dmPublic, progressOf(progress, &step))
                     : CopyEngine::ImportBaseFile(*dmPublic, progressOf(progress, &step));
        return result.ok;
    });
    if (!result.ok) {
        QString reason = result.reason;
        // Database text is logged in full, while the user is told which document was refused, or
        // which stage (from `step`) when no document is found.
        if (saidByDatabase(reason)) {
            AppendLine(TdmPublic::errorLogPath(), S("F: 导入 ") + path + S(": ") + reason);
            const QString document =
                ImportFileChecks::documentOfRefusal(dmPublic->acnLocal, reason, step);
            reason =
                S("数据库拒绝写入") +
                (document.isEmpty() ? QString(S("（") + step + S("）")) : S("单据 ") + document) +
                S("，原因已记入错误日志 Bak.Txt");
        }
        showAgain();
        Prompt::warning(S("数据导入失败，数据库没有改变！") + S("\n") + reason);
        return false;
    }
    // The file stays connected on acnLocal, so in download mode the refresh lists it as view 1.
    m_fileOpen = true;
    // The window now lists what the file brought.
    tbRefreshClick();
    Prompt::information(S("数据转移完成！"));
    return true;
}

void ExchangeWindow::SaveUploadClick() {
    const QString folder = ExchangeFiles::uploadFolder();
    // The folder is created first so the dialog can open inside it.
    ExchangeFiles::ensureFolder(folder);
    const QString proposed =
        folder + QLatin1Char('/') + ExchangeFiles::proposedName(QDate::currentDate());
    QFileDialog dialog(this, QString(), proposed, ExchangeFiles::dialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // "db" is appended when the typed name has no suffix.
    dialog.setDefaultSuffix(S("db"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(proposed);
    // A cancelled dialog or an empty selection does nothing.
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    MakeUploadFile(dialog.selectedFiles().constFirst());
}

void ExchangeWindow::OpenFileClick() {
    const QString folder = ExchangeFiles::downloadFolder();
    ExchangeFiles::ensureFolder(folder);
    QFileDialog dialog(this, QString(), folder, ExchangeFiles::dialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).isFile())
        ImportFile(path);
}

void ExchangeWindow::tbUpLoadClick(int tag) {
    if (tag == 0)
        FtpCommands::Upload(this);
    else
        FtpCommands::Download(this, m_kind);
}

void ExchangeWindow::closeEvent(QCloseEvent* event) {
    // The file connection belongs to the shared dmPublic, so it is closed here rather than left
    // holding the file.
    if (dmPublic && dmPublic->acnLocal.isOpen())
        dmPublic->acnLocal.close();
    QWidget::closeEvent(event);
}
