// TServiceProgress, the window shown while a request to the rating authority's web service runs:
// what is being done, the bytes received, and Cancel. The request runs on a worker thread so that
// the program keeps painting; Cancel (or Esc, or closing the window) asks the transfer to stop at
// its next progress event, which the HTTP client calls about once a second even while it waits.
// The window stays, application-modal, until the worker has ended: nothing the request uses can
// be closed under it, and nothing outlives it.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

#include "sources/http_client.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvr {

class TServiceProgress : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { Done, Failed, Cancelled };
    // The request: it hands the progress event to the HTTP client and raises on failure.
    using Request = std::function<void(const ReceiveDataEvent& progress)>;

    TServiceProgress(const QString& title, const QString& what, QWidget* parent);

    // Runs the request on a worker thread and shows the window until it has ended. A request
    // that ends after Cancel counts as cancelled, whether or not it got to its end.
    Outcome Run(Request request);
    // The failure as the user is shown it ("kind: message"), after Outcome::Failed.
    const QString& Error() const { return error_; }

    QLabel* const Info;
    QProgressBar* const Bar;
    QPushButton* const CancelButton;

protected:
    void reject() override;

private:
    void ShowProgress();

    const QString what_;
    QString error_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::atomic<int64_t> length_{-1};
    std::atomic<int64_t> received_{0};
};

}  // namespace qvr
