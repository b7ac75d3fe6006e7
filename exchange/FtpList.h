#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;

// "FTP文件列表": the server's files with a tick each; the user picks which to fetch.
class TfrmFtpList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFtpList(QWidget* parent = nullptr);

    // Fills the list in the order given, none ticked.
    void SetNames(const QStringList& names);
    // The ticked names in list order.
    QStringList GetCheckedNames() const;
    QListWidget* chkList() const { return m_list; }

private:
    QListWidget* m_list;
};

// Shows the list modally; the ticked names, or nothing when cancelled.
std::optional<QStringList> ChooseServerFiles(QWidget* parent, const QStringList& names);
