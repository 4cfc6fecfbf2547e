// The program's own boxes on the offscreen platform: the input box and its checked form.
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kestrel {
namespace {

// Runs step on the box once it is open; the box's own loop runs meanwhile.
void WhenOpen(std::function<void(QInputDialog&)> step) {
  QTimer::singleShot(0, [step = std::move(step)] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    step(*box);
  });
}

void PressOk(QInputDialog& box) {
  box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// A prompt naming a 186-character watch wraps: OK and Cancel stay on the screen.
TEST(QtDialogs, AnInputBoxWithALongPromptFitsTheScreen) {
  TQtDialogs dialogs;
  const std::string watch =
      "Extremely long product name " + std::string(150, 'x') + " with words too";
  int width = 0;
  int available = 0;
  WhenOpen([&](QInputDialog& box) {
    width = box.frameGeometry().width();
    available = box.screen()->availableGeometry().width();
    box.reject();
  });
  EXPECT_EQ(dialogs.InputQuery("Target price", "Notify about \"" + watch + "\" below:", ""),
            std::nullopt);
  EXPECT_GT(width, 0);
  EXPECT_LE(width, available);
}

// A refused answer keeps the box open with the reason under the prompt; the answer typed
// stays to be mended.
TEST(QtDialogs, ACheckedInputBoxStaysOpenWithTheRefusal) {
  TQtDialogs dialogs;
  QString shown;
  QString kept;
  WhenOpen([&](QInputDialog& box) {
    box.findChild<QLineEdit*>()->setText("cheap");
    PressOk(box);
    shown = box.labelText();
    kept = box.textValue();
    const bool open = box.isVisible();
    box.findChild<QLineEdit*>()->setText("500");
    PressOk(box);
    EXPECT_TRUE(open);
  });
  const auto check = [](const std::string& answer) {
    return answer == "cheap" ? std::string("'cheap' is not a price") : std::string();
  };
  EXPECT_EQ(dialogs.CheckedInputQuery("Target price", "Price:", "", check), "500");
  EXPECT_EQ(shown, "Price:\n\n'cheap' is not a price");
  EXPECT_EQ(kept, "cheap");
}

// The default answer is never selected (a key pressed first would replace it, and Enter after
// copying a password would send it); typing at the limit says why nothing more goes in.
TEST(QtDialogs, AnInputBoxOpensUnselectedAndSaysItsLimit) {
  TQtDialogs dialogs;
  bool selected = true;
  int cursor = -1;
  QString before, atLimit;
  WhenOpen([&](QInputDialog& box) {
    auto* edit = box.findChild<QLineEdit*>();
    selected = edit->hasSelectedText();
    cursor = edit->cursorPosition();
    QTest::keyClicks(edit, "s");
    before = box.labelText();
    QTest::keyClicks(edit, QString(300, 'x'));
    atLimit = box.labelText();
    PressOk(box);
  });
  const std::optional<std::string> answer = dialogs.InputQuery("Add Watch", "Keywords:", "lens");
  EXPECT_FALSE(selected);
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(before, "Keywords:");
  EXPECT_EQ(atLimit, "Keywords:\n\nAt most 255 characters fit.");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "lenss" + std::string(250, 'x'));
}

// A paste that would pass the limit goes in not at all: the box says why.
TEST(QtDialogs, APasteBeyondTheLimitSaysItDoesNotFit) {
  TQtDialogs dialogs;
  QString label;
  WhenOpen([&](QInputDialog& box) {
    QGuiApplication::clipboard()->setText(QString(300, 'x'));
    box.findChild<QLineEdit*>()->paste();
    label = box.labelText();
    PressOk(box);
  });
  const std::optional<std::string> answer = dialogs.InputQuery("Add Watch", "Keywords:", "lens");
  EXPECT_EQ(label.toStdString(), "Keywords:\n\nAt most 255 characters fit.");
  EXPECT_EQ(answer, "lens");
}

// A question's buttons are verbs: the action and Cancel, no Yes and No.
TEST(QtDialogs, AQuestionOffersItsActionAndCancel) {
  TQtDialogs dialogs;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
    box->defaultButton()->click();
  });
  EXPECT_TRUE(dialogs.Confirm("Remove the watch \"camera\"?", "Remove"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Cancel", "Remove"}));
}

}  // namespace
}  // namespace kestrel
