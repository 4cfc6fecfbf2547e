// Qt message boxes, input box, clipboard and shell open.
#include "app/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QValidator>
#include <algorithm>
#include <stdexcept>

#include "app/app_info.h"

namespace kestrel {

namespace {

constexpr qsizetype kMaxTypedLength = 255;

// Refuses an edit that makes the text longer than the limit, counting characters, not UTF-16
// units. Shortening is always allowed, so a longer default answer can still be edited.
class TLengthValidator final : public QValidator {
 public:
  TLengthValidator(qsizetype limit, QObject* parent) : QValidator(parent), FLimit(limit) {}
  State validate(QString& input, int&) const override {
    return input.toUcs4().size() <= FLimit ? Acceptable : Invalid;
  }

 private:
  qsizetype FLimit;
};

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, kAppTitle, QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

std::optional<std::string> TQtDialogs::ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (data == nullptr) throw std::runtime_error("Cannot open clipboard");
  if (!data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

std::optional<std::string> TQtDialogs::InputQuery(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& defaultAnswer) {
  const QString answer = QString::fromStdString(defaultAnswer);
  // Declared before the box: the edit line refers to it for as long as the box lives.
  TLengthValidator validator(std::max(kMaxTypedLength, answer.toUcs4().size()), nullptr);
  QInputDialog box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setLabelText(QString::fromStdString(prompt));
  box.setInputMode(QInputDialog::TextInput);
  box.setTextValue(answer);
  if (auto* edit = box.findChild<QLineEdit*>()) {
    edit->setValidator(&validator);
    edit->selectAll();
  }
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

bool TQtDialogs::Confirm(const std::string& question) {
  QMessageBox box(QMessageBox::Question, kAppTitle, QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TQtDialogs::ShowError(const std::string& message) { ShowBox(QMessageBox::Critical, message); }

void TQtDialogs::ShowInformation(const std::string& text) {
  ShowBox(QMessageBox::Information, text);
}

void TQtDialogs::ShowMessage(const std::string& text) { ShowBox(QMessageBox::NoIcon, text); }

void TQtShell::Open(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace kestrel
