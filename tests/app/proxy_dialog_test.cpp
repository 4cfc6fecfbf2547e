// TfrmProxy on the offscreen platform: its layout and texts, the tab order, the masked
// password, the fields filled at every showing, and how each way of closing it ends.
#include "app/proxy_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// The printers must be in Qt's own namespace for gtest to find them by argument-dependent lookup.
// These macros open it when Qt is built with one and expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
// Prints position, then size: QRect(88, 152, 75, 25) comes out as (88, 152 75x25).
inline void PrintTo(const QRect& rect, std::ostream* out) {
  *out << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
}
QT_END_NAMESPACE

namespace kestrel {
namespace {

class ProxyDialogTest : public ::testing::Test {
 protected:
  simplerss::TProxySettings Proxy{"proxy.example.net", 3128, "alice", "s3cret pass"};
  // The function reads the Proxy member each time it is called, so a test can assign new values to
  // Proxy and see them at the next showing.
  TfrmProxy Dialog{[this] { return Proxy; }};

  // Runs the dialog modally; act runs once it is up. Returns exec()'s result.
  int Exec(const std::function<void()>& act) {
    // Queued before exec(), which blocks until the dialog closes; the timer then runs act inside
    // the dialog's event loop.
    QTimer::singleShot(0, &Dialog, [this, act] {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
      act();
      // A failed act must not leave the test waiting on a dialog nobody closes.
      if (Dialog.isVisible()) QTimer::singleShot(0, &Dialog, [this] { Dialog.done(-1); });
    });
    // A dialog that act left open ends with -1, which is neither Rejected (0) nor Accepted (1), so
    // it cannot pass for a real result.
    return Dialog.exec();
  }
};

TEST_F(ProxyDialogTest, LayoutTextsAndPlaces) {
  EXPECT_EQ(Dialog.windowTitle(), "Proxy Settings");
  EXPECT_EQ(Dialog.size(), QSize(320, 185));
  EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize()) << "the border is fixed";
  // QFont::family() gives the family asked for, not the one found, so this holds on machines
  // without Tahoma.
  EXPECT_EQ(Dialog.font().family(), "Tahoma");
  EXPECT_EQ(Dialog.font().pointSize(), 8);

  struct TLabelCase {
    QLabel* Label;
    QString Text;
    QPoint Place;
  };
  const TLabelCase labels[] = {
      {Dialog.Label1,
       "You can find these settings in the network proxy section of your desktop's settings.",
       {8, 8}},
      {Dialog.Label2, "Proxy Server:", {8, 48}},
      {Dialog.Label3, "Proxy Port:", {8, 72}},
      {Dialog.Label4, "Username:", {8, 96}},
      {Dialog.Label5, "Password:", {8, 120}},
  };
  for (const TLabelCase& c : labels) {
    EXPECT_EQ(c.Label->text(), c.Text);
    EXPECT_EQ(c.Label->pos(), c.Place) << c.Text.toStdString();
  }
  EXPECT_EQ(Dialog.Label1->size(), QSize(305, 25));
  EXPECT_TRUE(Dialog.Label1->wordWrap());
  // The mask drops the vertical bits, so only the horizontal alignment is compared.
  EXPECT_EQ(Dialog.Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  struct TPlaceCase {
    QWidget* Widget;
    QRect Place;  // only left, top and width are fixed for the edits
  };
  const TPlaceCase edits[] = {
      {Dialog.edServer, {88, 44, 177, 0}},
      {Dialog.edPort, {88, 68, 41, 0}},
      {Dialog.edUsername, {88, 92, 177, 0}},
      {Dialog.edPassword, {88, 116, 177, 0}},
  };
  // The zero heights in the table are placeholders that are not compared.
  for (const TPlaceCase& c : edits) {
    EXPECT_EQ(c.Widget->pos(), c.Place.topLeft()) << c.Widget->objectName().toStdString();
    EXPECT_EQ(c.Widget->width(), c.Place.width()) << c.Widget->objectName().toStdString();
  }
  EXPECT_EQ(Dialog.Button2->text(), "OK");
  EXPECT_EQ(Dialog.Button2->geometry(), QRect(88, 152, 75, 25));
  // The default button is what Enter presses from a field, so OK must have this and Cancel must
  // not.
  EXPECT_TRUE(Dialog.Button2->isDefault());
  EXPECT_EQ(Dialog.Button1->text(), "Cancel");
  EXPECT_EQ(Dialog.Button1->geometry(), QRect(168, 152, 75, 25));
  EXPECT_FALSE(Dialog.Button1->isDefault());
}

TEST_F(ProxyDialogTest, PasswordIsMaskedAndTheOtherFieldsAreNot) {
  EXPECT_EQ(Dialog.edPassword->echoMode(), QLineEdit::Password);
  for (const QLineEdit* edit : {Dialog.edServer, Dialog.edPort, Dialog.edUsername}) {
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal) << edit->objectName().toStdString();
  }
}

TEST_F(ProxyDialogTest, TabGoesServerPortUsernamePasswordOkCancelAndRoundAgain) {
  Dialog.show();
  // Key focus goes to the active window only, so the test cannot go on before activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
  // The first field stands again at the end, so the sixth Tab checks the step from Cancel back to
  // the start.
  const QWidget* order[] = {Dialog.edServer, Dialog.edPort,  Dialog.edUsername, Dialog.edPassword,
                            Dialog.Button2,  Dialog.Button1, Dialog.edServer};
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == order[0]; }));
  // Starts at 1 because the wait above has already checked order[0].
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after Tab number " << i;
  }
  Dialog.hide();
}

TEST_F(ProxyDialogTest, EveryShowingFillsTheFieldsFromTheCurrentProxy) {
  Dialog.show();
  EXPECT_EQ(Dialog.edServer->text(), "proxy.example.net");
  EXPECT_EQ(Dialog.edPort->text(), "3128");
  EXPECT_EQ(Dialog.edUsername->text(), "alice");
  EXPECT_EQ(Dialog.edPassword->text(), "s3cret pass");
  // Left in the field when the dialog is hidden; the next showing must replace it.
  Dialog.edServer->setText("typed but cancelled");
  Dialog.hide();

  // The values are read at each showing, not kept from construction or from the last typing.
  Proxy = {"", -1, "b\xC3\xB6rje", ""};
  Dialog.show();
  EXPECT_EQ(Dialog.edServer->text(), "");
  // The port is shown as it is stored, even out of range; the range is checked on OK.
  EXPECT_EQ(Dialog.edPort->text(), "-1");
  // The settings hold UTF-8 in a std::string. The two bytes C3 B6 must arrive as the one letter ö,
  // not as two Latin-1 characters.
  EXPECT_EQ(Dialog.edUsername->text(), QString::fromUtf8("b\xC3\xB6rje"));
  EXPECT_EQ(Dialog.edPassword->text(), "");
  Dialog.hide();
}

TEST_F(ProxyDialogTest, OkAndEnterAcceptCancelEscapeAndTheCloseBoxReject) {
  struct TCase {
    const char* Name;
    std::function<void(TfrmProxy&)> Act;
    int Result;
  };
  // The fields are filled from Proxy at each showing, so OK and Enter meet the valid port 3128 and
  // are not held back by the port check.
  const TCase cases[] = {
      {"OK clicked", [](TfrmProxy& d) { QTest::mouseClick(d.Button2, Qt::LeftButton); },
       QDialog::Accepted},
      {"Enter in the port field", [](TfrmProxy& d) { QTest::keyClick(d.edPort, Qt::Key_Return); },
       QDialog::Accepted},
      {"Cancel clicked", [](TfrmProxy& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); },
       QDialog::Rejected},
      {"Escape", [](TfrmProxy& d) { QTest::keyClick(d.edServer, Qt::Key_Escape); },
       QDialog::Rejected},
      {"close box", [](TfrmProxy& d) { d.close(); }, QDialog::Rejected},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Exec([&] { c.Act(Dialog); }), c.Result) << c.Name;
  }
}

TEST_F(ProxyDialogTest, ABadPortKeepsTheDialogOpenWithWhatWasTypedAndTheFieldMarked) {
  // Port 0 and an empty port are refused with a server but accepted without one, since no port is
  // needed when no proxy is set.
  struct {
    const char* Server;
    const char* Port;
    int Result;  // -1: still open after OK
  } const cases[] = {
      {"proxy.example.net", "abc", -1}, {"proxy.example.net", "70000", -1},
      {"proxy.example.net", "-1", -1},  {"proxy.example.net", "0", -1},
      {"proxy.example.net", "", -1},    {"proxy.example.net", "3128", QDialog::Accepted},
      {"", "0", QDialog::Accepted},     {"", "", QDialog::Accepted},
  };
  for (const auto& c : cases) {
    bool open = false;
    QString error;
    // The state is read inside the lambda, straight after the click on OK, because the steps below
    // clear the message and close the dialog.
    const int result = Exec([&] {
      Dialog.edServer->setText(c.Server);
      Dialog.edPort->setText(c.Port);
      Dialog.edUsername->setText("typed");
      QTest::mouseClick(Dialog.Button2, Qt::LeftButton);
      open = Dialog.isVisible();
      error = Dialog.lblPortError->text();
      if (open) {
        EXPECT_EQ(Dialog.edUsername->text(), "typed");
        EXPECT_EQ(Dialog.edPort->text(), c.Port);
        EXPECT_EQ(QApplication::focusWidget(), Dialog.edPort);
        // The whole text is selected, so the next key typed replaces the bad port: with "70000" in
        // the field, pressing 8 leaves just "8".
        EXPECT_EQ(Dialog.edPort->selectedText(), c.Port);
        EXPECT_NE(Dialog.edPort->palette().color(QPalette::Base),
                  Dialog.edServer->palette().color(QPalette::Base));
        // Typing in the field takes the mark away; Cancel still closes.
        QTest::keyClick(Dialog.edPort, Qt::Key_8);
        EXPECT_EQ(Dialog.lblPortError->text(), "");
        QTest::mouseClick(Dialog.Button1, Qt::LeftButton);
      }
    });
    // A dialog that stayed open is closed by Cancel, so exec() returns Rejected for it. The open
    // flag turns that into the table's -1 and keeps a refusal apart from a dialog that OK itself
    // closed.
    EXPECT_EQ(open ? -1 : result, c.Result) << c.Server << " " << c.Port;
    EXPECT_EQ(error, open ? "Enter a port from 1 to 65535." : "") << c.Port;
  }
  EXPECT_EQ(Dialog.Entered().Port, 0);  // the last case: no server, no port
}

TEST(ProxyDialogPlacement, CentredOnTheWindowItBelongsTo) {
  QWidget owner;
  // The owner lies away from the screen's corner and has another size than the dialog, so matching
  // centres do not come about by chance.
  owner.setGeometry(200, 150, 335, 320);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  TfrmProxy dialog([] { return simplerss::TProxySettings{}; }, &owner);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
  // Allows one pixel of rounding in each direction. Without frames, 335 - 320 leaves 15 pixels
  // across and 320 - 185 leaves 135 down, and neither halves evenly.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();
}

}  // namespace
}  // namespace kestrel
