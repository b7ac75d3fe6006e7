#include "core/platform/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMessageBox>

namespace {

// Qt's own file dialog writes sizes the IEC way ("2 KiB", "3 MiB") whatever
// the locale; they show as a Chinese file manager shows them ("2.0 KB",
// "3.0 MB", counted by 1024).
class FileSizeColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == SizeColumn) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (source.isValid() && !files->isDir(source))
                    return sizeText(files->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    static QString sizeText(qint64 bytes) {
        // Qt's own "traditional" form writes "kB": a Chinese file manager writes "KB".
        static const char* const Units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
        if (bytes < 1024)
            return QLocale().formattedDataSize(bytes);
        double value = double(bytes) / 1024;
        int unit = 0;
        while (value >= 1024 && unit < 5) {
            value /= 1024;
            ++unit;
        }
        return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(Units[unit]);
    }

private:
    static constexpr int SizeColumn = 1; // QFileSystemModel's "Size"
};

void showSizesTraditionally(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dynamic_cast<FileSizeColumn*>(dialog.proxyModel()))
        return;
    // Setting a proxy clears the views' selection; a chosen file stays chosen.
    const QStringList chosen = dialog.selectedFiles();
    dialog.setProxyModel(new FileSizeColumn(&dialog));
    if (dialog.selectedFiles() != chosen && chosen.size() == 1)
        dialog.selectFile(chosen.first());
}

class MessageBoxSink : public PromptSink {
public:
    PromptAnswer answer(const PromptRequest& request) override {
        QMessageBox box(iconOf(request.icon), request.title, request.text,
                        buttonsOf(request.buttons), QApplication::activeWindow());
        // The text often quotes names from a set or a file; left to Qt's guess,
        // one that looks like markup would be drawn as such, links live. No
        // prompt of the program writes markup.
        box.setTextFormat(Qt::PlainText);
        if (request.defaultNo)
            box.setDefaultButton(request.buttons == PromptButtons::OkCancel ? QMessageBox::Cancel
                                                                            : QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        default:
            return PromptAnswer::Cancel;
        }
    }

private:
    static QMessageBox::Icon iconOf(PromptIcon icon) {
        switch (icon) {
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Information:
            break;
        }
        return QMessageBox::Information;
    }
    static QMessageBox::StandardButtons buttonsOf(PromptButtons buttons) {
        switch (buttons) {
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::Ok:
            break;
        }
        return QMessageBox::Ok;
    }
};

MessageBoxSink g_messageBoxes;
PromptSink* g_sink = nullptr;
ModalRunner::Interceptor g_interceptor;

} // namespace

namespace Prompt {

PromptSink* setSink(PromptSink* sink) {
    return std::exchange(g_sink, sink);
}

PromptAnswer show(const PromptRequest& request) {
    return (g_sink ? g_sink : &g_messageBoxes)->answer(request);
}

void information(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Information, PromptButtons::Ok});
}

void warning(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Warning, PromptButtons::Ok});
}

void error(const QString& text, const QString& title) {
    show({title, text, PromptIcon::Error, PromptButtons::Ok});
}

bool askYesNo(const QString& text, const QString& title, PromptIcon icon) {
    return show({title, text, icon, PromptButtons::YesNo}) == PromptAnswer::Yes;
}

PromptAnswer askYesNoCancel(const QString& text, const QString& title) {
    return show({title, text, PromptIcon::Question, PromptButtons::YesNoCancel});
}

bool askOkCancel(const QString& text, const QString& title, PromptIcon icon) {
    return show({title, text, icon, PromptButtons::OkCancel}) == PromptAnswer::Ok;
}

} // namespace Prompt

namespace ModalRunner {

int exec(QDialog& dialog) {
    // The caller owns the dialog (on its stack or to delete itself); Qt's own
    // delete on close would free it a second time.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto* files = qobject_cast<QFileDialog*>(&dialog))
        showSizesTraditionally(*files);
    if (g_interceptor)
        return g_interceptor(dialog);
    return dialog.exec();
}

Interceptor setInterceptor(Interceptor interceptor) {
    return std::exchange(g_interceptor, std::move(interceptor));
}

} // namespace ModalRunner
