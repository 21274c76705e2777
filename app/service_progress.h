// TServiceProgress, the window shown while a request to the rating authority's web service runs:
// what is being done, the bytes received, and Cancel. The request runs in the background
// (QtConcurrent) so that the program keeps painting; it reports its bytes through its promise and
// the window follows them through a future watcher. Cancel (or Esc, or closing the window)
// cancels the future, which the transfer reads as its abort at its next progress event; the HTTP
// client calls that about once a second even while it waits. The window stays, application-modal,
// until the worker has ended: nothing the request uses can be closed under it, and nothing
// outlives it. Its parts are named `progressInfo`, `progressBar` and `cancelButton`.
#pragma once

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QString>
#include <functional>

#include "sources/http_client.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvr {

class TServiceProgress : public QProgressDialog {
    Q_OBJECT

public:
    enum class Outcome { Done, Failed, Cancelled };
    // The request: it hands the progress event to the HTTP client and raises on failure.
    using Request = std::function<void(const ReceiveDataEvent& progress)>;

    TServiceProgress(const QString& title, const QString& what, QWidget* parent);

    // Runs the request in the background and shows the window until it has ended. A request
    // that ends after Cancel counts as cancelled, whether or not it got to its end.
    Outcome Run(Request request);
    // The failure in plain words, and its kind ("kind: message") for the message's details,
    // after Outcome::Failed.
    const QString& Error() const { return error_; }
    const QString& ErrorDetails() const { return errorDetails_; }

protected:
    void reject() override;

private:
    void RequestCancel();
    void ShowProgress(int value, const QString& bytes);

    QLabel* const info_;
    QProgressBar* const bar_;
    QPushButton* const cancelButton_;
    const QString what_;
    QString error_;
    QString errorDetails_;
    QFutureWatcher<void> watcher_;
    bool cancelling_ = false;
};

}  // namespace qvr
