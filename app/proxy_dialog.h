// TfrmProxy: the modal dialog that edits the proxy server, port, user name and password of the
// main window's HTTP client. It shows and checks what is typed; the caller applies it.
#pragma once

#include <QDialog>
#include <functional>

#include "feed/http/curl_http_client.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel {

class TfrmProxy : public QDialog {
  Q_OBJECT

 public:
  // currentProxy gives the client's proxy parameters at the moment the dialog is shown. With a
  // parent the dialog is centred on the parent's window.
  explicit TfrmProxy(std::function<simplerss::TProxySettings()> currentProxy,
                     QWidget* parent = nullptr);

  // Runs at every showing: fills the four fields from currentProxy (the port in decimal) and
  // clears a port marked as bad.
  void FormShow();
  // OK: closes with Accepted only when the port suits the server (ProxyPortFromText);
  // otherwise the dialog stays open with what was typed, the port field marked and selected
  // and lblPortError saying what it takes.
  void accept() override;
  // The four values as entered; the port as ProxyPortFromText reads it. Valid after accept.
  simplerss::TProxySettings Entered() const;

  // The form's components. Button2 ("OK") accepts and is the default; Button1 ("Cancel") and
  // the close box reject.
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* edServer;
  QLabel* Label3;
  QLineEdit* edPort;
  QLabel* lblPortError;  // beside the port: what a bad port should be
  QLabel* Label4;
  QLineEdit* edUsername;
  QLabel* Label5;
  QLineEdit* edPassword;
  QPushButton* Button2;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void MarkPort(const QString& error);

  std::function<simplerss::TProxySettings()> FCurrentProxy;
};

}  // namespace kestrel
