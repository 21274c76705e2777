#include "app/service_progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>

#include "engine/errors.h"
#include "sources/service_connection.h"

namespace qvr {
namespace {

constexpr int kBarSteps = 1000;

QString Tr(const char* text) { return QCoreApplication::translate("qvr::TServiceProgress", text); }

QString BytesText(int64_t length, int64_t received) {
    const QLocale locale;
    return length > 0
               ? Tr("%1 of %2 bytes received")
                     .arg(locale.toString(static_cast<qlonglong>(received)),
                          locale.toString(static_cast<qlonglong>(length)))
               : Tr("%1 bytes received").arg(locale.toString(static_cast<qlonglong>(received)));
}

}  // namespace

TServiceProgress::TServiceProgress(const QString& title, const QString& what, QWidget* parent)
    : QProgressDialog(parent),
      info_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)),
      what_(what) {
    info_->setObjectName(QStringLiteral("progressInfo"));
    bar_->setObjectName(QStringLiteral("progressBar"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    setWindowTitle(title);
    setModal(true);
    // The window closes when the worker has ended, never by itself nor at Cancel.
    setAutoReset(false);
    setAutoClose(false);
    info_->setMinimumWidth(420);
    info_->setWordWrap(true);
    setLabel(info_);
    setBar(bar_);
    setCancelButton(cancelButton_);
    // QProgressDialog hides itself at Cancel; this window waits for the worker instead.
    disconnect(this, &QProgressDialog::canceled, this, nullptr);
    connect(this, &QProgressDialog::canceled, this, &TServiceProgress::RequestCancel);
    bar_->setRange(0, 0);
    ShowProgress(0, BytesText(-1, 0));
    // The bar and the text as the worker reports them; the bar's range says whether the length
    // is known.
    connect(&watcher_, &QFutureWatcherBase::progressRangeChanged, bar_, &QProgressBar::setRange);
    connect(&watcher_, &QFutureWatcherBase::progressValueChanged, this, [this](int value) {
        // The watcher's first report, before the worker has said anything, has no text.
        const QString bytes = watcher_.progressText();
        if (!bytes.isEmpty()) ShowProgress(value, bytes);
    });
    connect(&watcher_, &QFutureWatcherBase::finished, this, &QDialog::accept);
}

TServiceProgress::Outcome TServiceProgress::Run(Request request) {
    std::string error, details;
    watcher_.setFuture(QtConcurrent::run([&request, &error, &details](QPromise<void>& promise) {
        try {
            bool lengthKnown = false;
            request([&promise, &lengthKnown](int64_t length, int64_t received, bool& abort) {
                abort = promise.isCanceled();
                if (length > 0 && !lengthKnown) {
                    lengthKnown = true;
                    promise.setProgressRange(0, kBarSteps);
                }
                // A value that does not grow is not reported again; with the length unknown the
                // value is the bytes themselves.
                const int value =
                    lengthKnown ? static_cast<int>(std::min(received, length) * kBarSteps / length)
                                : static_cast<int>(std::min<int64_t>(received, INT_MAX));
                promise.setProgressValueAndText(value, BytesText(length, received));
            });
        } catch (const std::exception& e) {
            error = ServiceFailureText(e);
            details = DescribeError(e);
        } catch (...) {
            // Nothing may escape the worker: it would end the program.
            error = "The request failed for an unknown reason";
            details = "Exception: " + error;
        }
    }));
    exec();
    // exec() returns at the worker's end; this also makes its results visible here.
    watcher_.waitForFinished();
    if (cancelling_) return Outcome::Cancelled;
    if (!error.empty()) {
        error_ = QString::fromStdString(error);
        errorDetails_ = QString::fromStdString(details);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

void TServiceProgress::reject() { RequestCancel(); }

void TServiceProgress::RequestCancel() {
    if (cancelling_) return;
    cancelling_ = true;
    watcher_.cancel();
    cancelButton_->setEnabled(false);
    info_->setText(what_ + "\n" + tr("Cancelling…"));
}

void TServiceProgress::ShowProgress(int value, const QString& bytes) {
    if (cancelling_) return;
    info_->setText(what_ + "\n" + bytes);
    if (bar_->maximum() > 0) bar_->setValue(value);
}

}  // namespace qvr
