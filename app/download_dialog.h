// "Download Certificates": a collection of certificates from the rating authority's web service.
// TDownloadDialog asks which one (a national authority from the catalogue's country list, by code
// and name; a VPP year; a certificate family). DownloadCertificates runs the whole errand: the
// dialog, the download with its progress window and Cancel, the file to save it to, and a
// certificate browser on the saved file. A download that fails, is cancelled or is not a
// collection saves nothing; the service's own message is shown.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "sources/service_connection.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QMdiArea;
class QSpinBox;

namespace qvr {

class UserPrompts;

class TDownloadDialog : public QDialog {
    Q_OBJECT

public:
    // The address is shown so the user sees where the certificates come from.
    explicit TDownloadDialog(const QString& serviceAddress, QWidget* parent = nullptr);

    // The collection chosen.
    TRMSCountry Choice() const;
    // Asks through the prompts; nothing when the user cancelled.
    static std::optional<TRMSCountry> Ask(QWidget* parent, UserPrompts& prompts,
                                          const QString& serviceAddress);

private:
    // Named by their roles for tests: "countryBox", "vppYearBox", "familyBox", "serviceLabel",
    // "buttons".
    QComboBox* const country_;
    QSpinBox* const vppYear_;
    QComboBox* const family_;
    QLabel* const service_;
    QDialogButtonBox* const buttons_;
};

// The file a collection is proposed to be saved as: the user's documents folder, named after
// country, family and year ("GER-KTR-2024.json").
QString DefaultCollectionFile(const TRMSCountry& country);

// "Download Certificates…" with the service settings as stored (a stored address that is not
// valid is shown as the error).
void DownloadCertificates(QMdiArea& area, UserPrompts& prompts);
// The same against the given service (tests point it at a loopback server).
void DownloadCertificates(QMdiArea& area, UserPrompts& prompts, const ServiceSettings& settings);

}  // namespace qvr
