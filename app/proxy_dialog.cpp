// TfrmProxy: fixed layout of the proxy dialog and the filling of its fields.
#include "app/proxy_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/core/proxy_settings.h"

namespace kestrel {

namespace {

// Lays out the dialog once at fixed pixel positions, then refills its fields through the
// FCurrentProxy callback whenever the program shows it. What the user types lives only in the edit
// fields: accept checks server and port together and closes the dialog only when that check does
// not throw, and Entered converts the same text again for the caller. Nothing here writes to the
// HTTP client, so cancelling needs no undo.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 185;
constexpr int kEditHeight = 21;

}  // namespace

TfrmProxy::TfrmProxy(std::function<simplerss::TProxySettings()> currentProxy, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      FCurrentProxy(std::move(currentProxy)) {
  setObjectName("frmProxy");
  setWindowTitle("Proxy Settings");
  setFont(QFont("Tahoma", 8));
  setFixedSize(kClientWidth, kClientHeight);
  // Modal to the main window only, so the tray menu stays usable while it is open.
  setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

  // The size comes from the text given here, so a label that wraps or gets its text later needs
  // its own setGeometry afterwards, as Label1 and lblPortError do.
  const auto label = [this](const char* name, const char* text, int left, int top) {
    auto* result = new QLabel(text, this);
    result->setObjectName(name);
    result->move(left, top);
    result->adjustSize();
    return result;
  };
  const auto edit = [this](const char* name, int left, int top, int width) {
    auto* result = new QLineEdit(this);
    result->setObjectName(name);
    result->setGeometry(left, top, width, kEditHeight);
    return result;
  };
  // Buttons share one row and differ only in left: OK spans 88 to 163 and Cancel starts at 168,
  // leaving a gap of 5.
  const auto button = [this](const char* name, const char* text, int left) {
    auto* result = new QPushButton(text, this);
    result->setObjectName(name);
    result->setGeometry(left, 152, 75, 25);
    return result;
  };

  Label1 = label("Label1",
                 "You can find these settings in the network proxy section of your desktop's "
                 "settings.",
                 8, 8);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  Label1->setGeometry(8, 8, 305, 25);
  Label2 = label("Label2", "Proxy Server:", 8, 48);
  edServer = edit("edServer", 88, 44, 177);
  Label3 = label("Label3", "Proxy Port:", 8, 72);
  edPort = edit("edPort", 88, 68, 41);
  lblPortError = label("lblPortError", "", 135, 72);
  // Created without text, the label would keep a size too small for a message. At 135 it starts 6
  // pixels right of edPort (88 + 41 = 129) and ends at 313, inside the client width of 320.
  lblPortError->setGeometry(135, 68, 178, kEditHeight);
  QPalette warning = lblPortError->palette();
  warning.setColor(QPalette::WindowText, Qt::darkRed);
  lblPortError->setPalette(warning);
  // textEdited fires for the user's typing but not for setText, so the first correction removes
  // the mark while filling the fields does not trigger it.
  connect(edPort, &QLineEdit::textEdited, this, [this] { MarkPort({}); });
  Label4 = label("Label4", "Username:", 8, 96);
  edUsername = edit("edUsername", 88, 92, 177);
  Label5 = label("Label5", "Password:", 8, 120);
  edPassword = edit("edPassword", 88, 116, 177);
  edPassword->setEchoMode(QLineEdit::Password);
  Button2 = button("Button2", "OK", 88);
  Button2->setDefault(true);
  Button1 = button("Button1", "Cancel", 168);

  setTabOrder(edServer, edPort);
  setTabOrder(edPort, edUsername);
  setTabOrder(edUsername, edPassword);
  setTabOrder(edPassword, Button2);
  setTabOrder(Button2, Button1);

  // accept is virtual, so this connection still reaches TfrmProxy::accept and its port check.
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty error unmarks the field.
void TfrmProxy::MarkPort(const QString& error) {
  lblPortError->setText(error);
  // Starting from edPort's own palette would keep the red of an earlier error.
  QPalette palette = edServer->palette();  // an unmarked field's colours
  if (!error.isEmpty()) palette.setColor(QPalette::Base, QColor(255, 214, 214));
  edPort->setPalette(palette);
}

void TfrmProxy::accept() {
  try {
    // The returned port is dropped; only whether the call throws matters here.
    ProxyPortFromText(edServer->text().toStdString(), edPort->text().toStdString());
  } catch (const EProxyPortError& error) {
    MarkPort(error.what());
    edPort->setFocus();
    edPort->selectAll();
    return;
  }
  QDialog::accept();
}

simplerss::TProxySettings TfrmProxy::Entered() const {
  const std::string server = edServer->text().toStdString();
  // Throws EProxyPortError for a port that does not suit the server, so call it after the dialog
  // was accepted, while the fields still hold the checked text.
  return {server, ProxyPortFromText(server, edPort->text().toStdString()),
          edUsername->text().toStdString(), edPassword->text().toStdString()};
}

void TfrmProxy::FormShow() {
  MarkPort({});
  // Read anew at each showing, so edits abandoned by an earlier Cancel do not reappear.
  const simplerss::TProxySettings proxy = FCurrentProxy();
  edServer->setText(QString::fromStdString(proxy.Server));
  edPort->setText(QString::number(proxy.Port));
  edUsername->setText(QString::fromStdString(proxy.Username));
  edPassword->setText(QString::fromStdString(proxy.Password));
}

// Only the program's own showing fills the fields; a window manager restoring the dialog
// must not throw away what the user typed.
void TfrmProxy::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    FormShow();
    // Shown to ask for the password again (its placeholder says so), the cursor waits there.
    (edPassword->placeholderText().isEmpty() ? edServer : edPassword)->setFocus();
  }
  QDialog::showEvent(event);
}

}  // namespace kestrel
