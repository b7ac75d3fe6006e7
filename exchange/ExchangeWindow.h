#pragma once

#include "core/platform/DisplayFormats.h"
#include "exchange/ExchangeFiles.h"

#include <QAction>
#include <QDate>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>

class FooterGrid;
class PagedQueryModel;
class QAction;
class QDateEdit;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;
class TfrmProgress;

// What the two exchange windows share: the mode (0 upload, 1 download), the
// tool bar of the mode, the pages with their list grid (and lines grid), the
// list over the database or over an opened file, making and importing files
// and the two FTP commands.
class ExchangeWindow : public QWidget {
    Q_OBJECT
public:
    // Stores the mode, captions the window, shows the mode's tool-bar items and refreshes.
    Q_INVOKABLE void SetMode(int mode);
    int mode() const { return m_mode; }
    bool fileOpen() const { return m_fileOpen; }
    QString currentFile() const { return m_path; }

    // View 0 the database, 1 the opened file.
    void LoadList(int view, int page);
    void LoadLines(int page);
    void tbRefreshClick();
    // "保存成上传文件..." and "打开文件...".
    void SaveUploadClick();
    void OpenFileClick();
    // Tag 0 "上传", 1 "下载".
    void tbUpLoadClick(int tag);

    // Makes the file at `path` from the database; true when it was made.
    bool MakeUploadFile(const QString& path);
    // Asks, then imports the file; true when it was imported.
    bool ImportFile(const QString& path);

    FooterGrid* listGrid() const { return m_list; }
    FooterGrid* linesGrid() const { return m_lines; }
    QTabWidget* pages() const { return m_pages; }
    QAction* action(const QString& text) const;
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    bool datesShown() const {
        return !m_dateActions.isEmpty() && m_dateActions.first()->isVisible();
    }

signals:
    void progressShown(TfrmProgress* progress);

protected:
    ExchangeWindow(ExchangeFiles::FileKind kind, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;

    using CellRender = std::function<QString(const QVariant&)>;
    struct Query {
        QString statement;
        QVariantList values;
        QStringList captions;
        // Columns shown in the set's format for their kind, as every list shows them.
        QMap<int, NumberKind> numbers;
        // Columns that hold a code or an ID shown by its name.
        QMap<int, CellRender> texts;
    };
    // Builds the tool bar and pages; called by each window's constructor.
    void build();
    virtual QStringList pageTitles() const = 0;
    virtual QStringList captionsByMode() const = 0; // mode 0, mode 1
    virtual Query listQuery(int view, int page) const = 0;
    // No lines grid when it gives an empty statement.
    virtual Query linesQuery(int page, const QString& key) const = 0;
    virtual bool hasLines() const { return true; }
    virtual bool hasDates() const { return false; }
    QDate fromDate() const;
    QDate toDate() const;

private:
    void showPage(int page);
    bool openQuery(FooterGrid* grid, PagedQueryModel*& model, const Query& query, int view);
    void upload();
    void download();
    bool transfer(const std::function<bool(TfrmProgress&)>& work);

    ExchangeFiles::FileKind m_kind;
    int m_mode = 0;
    bool m_fileOpen = false;
    QString m_path;
    QToolBar* m_bar = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_panel = nullptr;
    QSplitter* m_splitter = nullptr;
    FooterGrid* m_list = nullptr;
    FooterGrid* m_lines = nullptr;
    PagedQueryModel* m_listModel = nullptr;
    PagedQueryModel* m_linesModel = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QList<QAction*> m_dateActions;
    int m_view = 0;
};

// "数据文件上传" / "数据文件下载": documents of a date range.
class TfrmDataUpLoad : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmDataUpLoad(QWidget* parent = nullptr);

protected:
    QStringList pageTitles() const override;
    QStringList captionsByMode() const override;
    Query listQuery(int view, int page) const override;
    Query linesQuery(int page, const QString& key) const override;
    bool hasDates() const override { return true; }
};

// "基础数据文件上传" / "基础数据文件下载": the whole base data.
class TfrmLoadBaseDate : public ExchangeWindow {
    Q_OBJECT
public:
    explicit TfrmLoadBaseDate(QWidget* parent = nullptr);

protected:
    QStringList pageTitles() const override;
    QStringList captionsByMode() const override;
    Query listQuery(int view, int page) const override;
    Query linesQuery(int, const QString&) const override { return {}; }
    bool hasLines() const override { return false; }
};
