#include "app/service_progress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "engine/errors.h"

namespace qvr {
namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kBarSteps = 1000;

}  // namespace

TServiceProgress::TServiceProgress(const QString& title, const QString& what, QWidget* parent)
    : QDialog(parent),
      Info(new QLabel(this)),
      Bar(new QProgressBar(this)),
      CancelButton(new QPushButton(tr("Cancel"), this)),
      what_(what) {
    setWindowTitle(title);
    setModal(true);
    Info->setMinimumWidth(420);
    Info->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(CancelButton, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &TServiceProgress::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Info);
    layout->addWidget(Bar);
    layout->addWidget(buttons);
    ShowProgress();
}

TServiceProgress::Outcome TServiceProgress::Run(Request request) {
    std::string error;
    std::thread worker([this, &request, &error] {
        try {
            request([this](int64_t length, int64_t received, bool& abort) {
                length_ = length;
                received_ = received;
                abort = cancel_;
            });
        } catch (const std::exception& e) {
            error = DescribeError(e);
        } catch (...) {
            // Nothing may escape the worker: it would end the program.
            error = "Exception: the request failed for an unknown reason";
        }
        done_ = true;
    });
    // The worker only sets numbers; the window reads them on its own thread.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [this] {
        ShowProgress();
        if (done_) accept();
    });
    poll.start(kPollMilliseconds);
    exec();
    worker.join();
    if (cancel_) return Outcome::Cancelled;
    if (!error.empty()) {
        error_ = QString::fromStdString(error);
        return Outcome::Failed;
    }
    return Outcome::Done;
}

void TServiceProgress::reject() {
    // The window closes when the worker has stopped, not before.
    cancel_ = true;
    CancelButton->setEnabled(false);
    ShowProgress();
}

void TServiceProgress::ShowProgress() {
    const QLocale locale;
    const int64_t length = length_, received = received_;
    QString bytes =
        length > 0 ? tr("%1 of %2 bytes received")
                         .arg(locale.toString(static_cast<qlonglong>(received)),
                              locale.toString(static_cast<qlonglong>(length)))
                   : tr("%1 bytes received").arg(locale.toString(static_cast<qlonglong>(received)));
    if (cancel_) bytes = tr("Cancelling…");
    Info->setText(what_ + "\n" + bytes);
    if (length > 0) {
        Bar->setRange(0, kBarSteps);
        Bar->setValue(static_cast<int>(std::min(received, length) * kBarSteps / length));
    } else {
        Bar->setRange(0, 0);  // the length is not known: a busy bar
    }
}

}  // namespace qvr
