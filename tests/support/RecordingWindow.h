#pragma once

#include <QStringList>
#include <QWidget>

// Stands in for a document window another folder builds: records what a
// window under test asked of it, in order.
class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    explicit RecordingWindow(QWidget* parent = nullptr) : QWidget(parent) {}
    Q_INVOKABLE void NewBillForClient(const QString& id) {
        calls << QStringLiteral("NewBillForClient ") + id;
    }
    Q_INVOKABLE bool LoadBillByNo(const QString& no) {
        calls << QStringLiteral("LoadBillByNo ") + no;
        return true;
    }
    static inline QStringList calls;
};
