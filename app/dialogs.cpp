// Qt message boxes, input box, clipboard and shell open; closing them all at the program's end.
#include "app/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "app/app_info.h"

namespace kestrel {

namespace {

constexpr qsizetype kMaxTypedLength = 255;
constexpr const char* kLimitText = "At most %1 characters fit.";
// Makes the input box wide enough for its caption and the application name the desktop adds
// to it.
constexpr int kInputLineWidth = 360;

// Refuses an edit that makes the text longer than the limit, counting characters, not UTF-16
// units, and tells refused (a paste refused whole changes nothing the box could see). Shortening
// is always allowed, so a longer default answer can still be edited.
class TLengthValidator final : public QValidator {
 public:
  TLengthValidator(qsizetype limit, QObject* parent) : QValidator(parent), FLimit(limit) {}
  State validate(QString& input, int&) const override {
    if (input.toUcs4().size() <= FLimit) return Acceptable;
    if (FRefused) FRefused();
    return Invalid;
  }
  void SetOnRefused(std::function<void()> refused) { FRefused = std::move(refused); }

 private:
  qsizetype FLimit;
  std::function<void()> FRefused;
};

// A box's text wraps at blanks only, so a long run without one (a long watch name, a link)
// would make the box wider than the screen: such runs get a break opportunity (a zero-width
// space) after every kLongestUnbrokenRun characters.
constexpr int kLongestUnbrokenRun = 40;

QString Breakable(const QString& text) {
  QString result;
  int run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
      result += QChar(0x200B);
      run = 1;
    }
    result += c;
  }
  return result;
}

// An input box whose OK goes through accepts first: a refused answer keeps it open.
class TCheckedInputBox final : public QInputDialog {
 public:
  TCheckedInputBox(QWidget* owner, std::function<bool(QInputDialog&)> accepts)
      : QInputDialog(owner), FAccepts(std::move(accepts)) {}
  void done(int result) override {
    if (result == QDialog::Accepted && !FAccepts(*this)) return;
    QInputDialog::done(result);
  }

  // The input box selects its text as it shows: the cursor goes after it instead.
  void setVisible(bool visible) override {
    QInputDialog::setVisible(visible);
    auto* edit = findChild<QLineEdit*>();
    if (!visible || edit == nullptr) return;
    edit->deselect();
    edit->end(false);
  }

 private:
  std::function<bool(QInputDialog&)> FAccepts;
};

// A box of a shown owner opens over it (Qt centres it there); otherwise at the centre of the
// screen the user works on, not over the spot where the hidden window would be.
void Place(QDialog& box, const QWidget* owner) {
  if (owner != nullptr && owner->isVisible()) return;
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  box.adjustSize();
  QRect frame({}, box.size());
  frame.moveCenter(screen->availableGeometry().center());
  box.move(frame.topLeft());
}

// Modal to its owner only: the tray icon and its menu are other windows and stay usable.
void MakeModal(QDialog& box, const QWidget* owner) {
  box.setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  Place(box, owner);
}

int ExecBox(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
            QWidget* owner) {
  QMessageBox box(icon, kAppTitle, Breakable(QString::fromStdString(text)), buttons, owner);
  MakeModal(box, owner);
  return box.exec();
}

bool HasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

}  // namespace

std::optional<std::string> TQtDialogs::ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (data == nullptr) throw std::runtime_error("Cannot open clipboard");
  if (!data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

std::optional<std::string> TDialogs::CheckedInputQuery(const std::string& caption,
                                                       const std::string& prompt,
                                                       const std::string& defaultAnswer,
                                                       const TAnswerCheck& check) {
  std::string shown = defaultAnswer;
  for (;;) {
    std::optional<std::string> answer = InputQuery(caption, prompt, shown);
    if (!answer) return std::nullopt;
    const std::string refusal = check(*answer);
    if (refusal.empty()) return answer;
    ShowError(refusal);
    shown = *answer;
  }
}

std::optional<std::string> TQtDialogs::InputQuery(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& defaultAnswer) {
  return CheckedInputQuery(caption, prompt, defaultAnswer, [](const std::string&) { return ""; });
}

std::optional<std::string> TQtDialogs::CheckedInputQuery(const std::string& caption,
                                                         const std::string& prompt,
                                                         const std::string& defaultAnswer,
                                                         const TAnswerCheck& check) {
  if (FEnded) return std::nullopt;
  const QString answer = QString::fromStdString(defaultAnswer);
  // Declared before the box: the edit line refers to it for as long as the box lives.
  TLengthValidator validator(std::max(kMaxTypedLength, answer.toUcs4().size()), nullptr);
  const QString promptText = Breakable(QString::fromStdString(prompt));
  TCheckedInputBox box(FOwner, [&check, &promptText](QInputDialog& self) {
    const std::string refusal = check(self.textValue().toStdString());
    self.setLabelText(refusal.empty()
                          ? promptText
                          : promptText + "\n\n" + Breakable(QString::fromStdString(refusal)));
    return refusal.empty();
  });
  box.setWindowTitle(QString::fromStdString(caption));
  box.setLabelText(promptText);
  box.setInputMode(QInputDialog::TextInput);
  box.setTextValue(answer);
  if (auto* label = box.findChild<QLabel*>()) label->setWordWrap(true);
  if (auto* edit = box.findChild<QLineEdit*>()) {
    // The box's layout takes its size from its contents, so the edit line sets the width.
    edit->setMinimumWidth(kInputLineWidth);
    edit->setValidator(&validator);
    // The limit is said, not only kept: a key that adds nothing would look like a broken box.
    const qsizetype limit = std::max(kMaxTypedLength, answer.toUcs4().size());
    const QString limitText = promptText + "\n\n" + QString(kLimitText).arg(limit);
    QObject::connect(edit, &QLineEdit::textEdited, &box,
                     [&box, &promptText, limit, limitText](const QString& text) {
                       box.setLabelText(text.toUcs4().size() >= limit ? limitText : promptText);
                     });
    validator.SetOnRefused([&box, limitText] { box.setLabelText(limitText); });
  }
  // The input box always opens at the centre of the screen.
  box.setWindowModality(FOwner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  Place(box, nullptr);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

bool TQtDialogs::Confirm(const std::string& question, const std::string& action) {
  if (FEnded) return false;
  QMessageBox box(QMessageBox::Question, kAppTitle, Breakable(QString::fromStdString(question)),
                  QMessageBox::Cancel, FOwner);
  QPushButton* confirm = box.addButton(QString::fromStdString(action), QMessageBox::AcceptRole);
  box.setDefaultButton(confirm);
  MakeModal(box, FOwner);
  box.exec();
  return box.clickedButton() == confirm;
}

void TQtDialogs::ShowError(const std::string& message) {
  if (FEnded) return Report(message);
  ExecBox(QMessageBox::Critical, message, QMessageBox::Ok, FOwner);
}

void TQtDialogs::ShowInformation(const std::string& text) {
  if (FEnded) return Report(text);
  ExecBox(QMessageBox::Information, text, QMessageBox::Ok, FOwner);
}

void TQtDialogs::ShowMessage(const std::string& text) {
  if (FEnded) return Report(text);
  ExecBox(QMessageBox::NoIcon, text, QMessageBox::Ok, FOwner);
}

// Each box's exec() returns once control is back in its event loop, after the caller of
// EndAll has returned; the boxes' callers then go on as after Cancel.
void TQtDialogs::EndAll() {
  FEnded = true;
  // Bounded: a window that refuses to go must not keep the program from ending.
  for (int i = 0; i < 100; ++i) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      modal->hide();
    } else {
      return;
    }
  }
}

void TQtDialogs::Report(const std::string& text) const {
  std::cerr << "kestrel: " << text << std::endl;
  if (HasDisplay()) {
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {kErrorBoxOption, QString::fromStdString(text)});
  }
}

bool TQtShell::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

void ShowErrorBox(const std::string& text) {
  ExecBox(QMessageBox::Critical, text, QMessageBox::Ok, nullptr);
}

}  // namespace kestrel
